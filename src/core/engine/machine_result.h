#pragma once

#include "port/ui_text.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

// What a worker reports for one machine: its address and the reply texts. Batch commands report one
// value (the reply to the machine's last command, "未响应" or "失败"); the scan reports one reply per query.
// Workers send them as they are, in a MachineResultBlock; the JSON text {"key": address, "value": text or [texts]}
// is their form in log lines and in the fuzzed ingestion.
struct MachineResult {
    QString key;
    QStringList values;
    // A scan result without an answer: the address refused the connection (rather than staying silent).
    bool refused = false;
    // A scan result without an answer: the address answered past the reply cap (something listens, not a miner).
    bool overflowed = false;
    // Set by a worker that judged the reply (a miner's refusal, the upgrade's rules); otherwise the value decides.
    std::optional<bool> failure = std::nullopt;
    // Not sent: the machine's kind has no such command. Neither a success nor a failure.
    bool skipped = false;
    // Why it failed or was skipped, for the person: "未响应", a refusal with the miner's words, ...
    UiText reason{};

    QString value() const { return values.value(0); }
    // `failure` when set; otherwise "未响应" and "失败" are failures and every other value is a success. A
    // skipped machine is never a failure.
    bool isFailure() const;

    static MachineResult succeeded(const QString &key, const QString &reply);
    static MachineResult failed(const QString &key, const QString &value, UiText reason);
    static MachineResult skip(const QString &key, UiText reason);
    // The reply judged as a miner judges it: a refusal ("STATUS=E", "set failed", ...) is a failure whose reason
    // quotes the miner; every other reply a success.
    static MachineResult judged(const QString &key, const QString &reply);
};

// Results a worker sends as they are, with nothing to decode on the main thread. `tag` tells the owner what they
// answer (the scan: the MinerFamily whose commands they are the replies to).
struct MachineResultBlock {
    int tag = 0;
    QList<MachineResult> results;

    // What the block holds in text, for the pass's byte budget.
    qint64 bytes() const;
};

Q_DECLARE_METATYPE(MachineResultBlock)

namespace MachineResults {

QString encode(const QString &key, const QString &value);
// Absent when the text is not such an object or has no address.
std::optional<MachineResult> decode(const QString &text);

} // namespace MachineResults
