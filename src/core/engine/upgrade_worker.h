#pragma once

#include "engine/machine_result.h"
#include "engine/worker_pass.h"
#include "miner/web_client.h"
#include "model/scan_ip_model.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <atomic>
#include <optional>

// Reply time-outs of the pieces: the board checks and writes the whole image before it answers the last one.
struct UpgradeTimeouts {
    int pieceReplyMs = 5000;
    int lastPieceReplyMs = 100000;
    int connectMs = 6000;
};

// What every upgrade worker gets: the piece commands followed by the reboot, and the image itself for the boards
// that take it whole over their web server.
struct UpgradeStart {
    QStringList commands;
    QByteArray image; // shared, never copied: every worker reads the same bytes
    QString fileName;
    quint16 httpPort = 80; // the miners' web servers listen on the HTTP default
    UpgradeTimeouts timeouts;
    // The defaults are those of createWebClient(); an upload takes them with the bounds of
    // UpgradeWorker::uploadOptions.
    WebClientOptions web;
};

// The firmware upgrade on the worker threads: ordinary boards get the image in pieces through the management
// API and a reboot; Q905 boards and Antminer units get it whole by a multipart upload to their web server.
namespace UpgradeWorker {

constexpr int kMaxWorkers = 3; // at most three images in flight, whatever the thread count
constexpr int kBlockSize = 100;
constexpr int kBlockAgeMs = 250; // a block waits at most this long for more results
constexpr int kRebootPauseMs = 100;
constexpr int kMaxBodyChars = 4096; // of a web server's answer kept in a result

inline const QString success = QStringLiteral("Success");
// A Q905 board's whole answer to a good image (surrounding blanks and line breaks aside).
inline const QString q905UploadOk = QStringLiteral("Upgrade ok(1)");

// A hostile or broken web server costs one machine at most this long: the upload, its answer, every re-send and
// pause included (a firmware image of tens of megabytes goes out in seconds on a farm network; the board checks
// and writes it before it answers).
constexpr int kUploadDeadlineMs = 10 * 60 * 1000;
// An upload is sent again at most this many times, and only when it failed before the image went out whole: a
// board that took the image and then stays silent or answers slowly is not sent it again.
constexpr int kUploadMaxRetries = 2;

// The web client's limits for one machine's upload: `given` with the deadline above when it has none, at most
// kUploadMaxRetries re-sends and none after the image went out whole.
WebClientOptions uploadOptions(const WebClientOptions &given);

// Walks the shard machine by machine: a kind-2 message with the work item's JSON text when a machine starts,
// its result in blocks of up to 100 machines. The upload runs on this thread with a local event loop
// (WebClient::sendAndWait), each machine's upload with a web client of its own, made on this thread.
void isolateMultiUpgrade(const QList<ScanIpModel> &shard, const UpgradeStart &start, const WorkerContext &context);

// The pieces and the reboot to one ordinary board; absent when the pass stopped meanwhile.
std::optional<MachineResult> upgradeInPieces(const ScanIpModel &item, const UpgradeStart &start, qint64 workerStartMs,
                                             const WorkerContext &context);
// The whole image to a Q905 board ("/upload") or an Antminer unit ("/cgi-bin/upgrade.cgi"); one result, none when
// cancelled.
QList<MachineResult> httpUpgrade(const ScanIpModel &item, const UpgradeStart &start, WebClient &client,
                                 const std::atomic_bool *cancel = nullptr);
QList<MachineResult> httpUpgradeAntminer(const ScanIpModel &item, const UpgradeStart &start, WebClient &client,
                                         const std::atomic_bool *cancel = nullptr);

// An upgrade's result is a failure when the machine did not answer, the board reported "failed" after the last
// piece, or the upload did not end in "Success".
bool isFailure(const QString &value);

} // namespace UpgradeWorker
