#pragma once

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
    // Set by a worker that judges its results by rules of its own (the upgrade); otherwise the value decides.
    std::optional<bool> failure = std::nullopt;

    QString value() const { return values.value(0); }
    // `failure` when set; otherwise "未响应" and "失败" are failures and every other value is a success.
    bool isFailure() const;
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
