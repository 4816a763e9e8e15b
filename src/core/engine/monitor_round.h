#pragma once

#include "engine/worker_pass.h"
#include "model/scan_ip_model.h"

#include <QList>
#include <QString>

// What the monitoring worker gets besides the machines: where the files go and how it asks.
struct MonitorRoundStart {
    QString root;       // the documents folder of the daily folders
    QString namePrefix; // the translation of "机器日志", taken on the main thread
    int timeoutMs = 5000;
    int window = 100; // machines asked at once, among all workers
    int workers = 4;  // each asks and writes its own share of the machines
};

// One monitoring round on workers: every machine is asked once for its status ("stats" of an Antminer unit,
// "estats" otherwise) and its reply appended to its file of the day as soon as it arrives, so a silent machine
// costs its own time-out and not the others'. Each machine belongs to one worker and its file gets exactly one block
// per round, and the owner starts a round only when the last one has finished, so the blocks of a file stay in time
// order. `start.window` is the window of this worker.
//
// Results go back in blocks of at most 100: {"key": address, "values": [file path, "null" when silent]}, or a
// failure whose reason is the error of a machine whose file could not be written (the others are still written).
// Both are logged after "准备创建日志数据解析失败 - ". A day's folder that cannot be made ends the round: no further
// machine is asked or written, and the error goes back as a worker-specific message (kind 2).
namespace MonitorRound {

constexpr int kBlockSize = 100;

void run(const QList<ScanIpModel> &machines, const MonitorRoundStart &start, const WorkerContext &context);

} // namespace MonitorRound
