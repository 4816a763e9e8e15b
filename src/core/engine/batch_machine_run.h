#pragma once

#include "engine/batch_workers.h"
#include "engine/machine_result.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class BatchLoop;

// One machine of the common batch worker on the worker's loop: its own command list sent in order, placeholders
// filled, each request tried up to three times with a pause between attempts, and the pause before a final reboot,
// all as timers of the loop. The result is the reply to the last command sent; "未响应" when a command got no reply,
// "失败" when a static address cannot be built, and a refusal (the miner's error status, with its words as the
// reason) end the machine as failed, and its remaining commands are not sent: no reboot after a refused change. A
// machine that was sent nothing is skipped.
class BatchMachineRun : public std::enable_shared_from_this<BatchMachineRun> {
public:
    using Done = std::function<void(MachineResult result)>;

    // Starts the run; `done` is called once, from the loop or from inside this call when nothing is to be sent.
    // The run keeps itself alive while its exchanges and timers wait.
    static void start(const ScanIpModel &item, QStringList commands, const BatchStart &start, BatchLoop &loop,
                      Done done);

private:
    BatchMachineRun(const ScanIpModel &item, QStringList commands, const BatchStart &start, BatchLoop &loop, Done done);

    void sendNext();
    void send(const QString &command);
    void attempt(int number);
    void attempted(int number, std::optional<QString> reply);
    void replied(std::optional<QString> reply);
    void finish(MachineResult result);

    const ScanIpModel m_item;
    const QStringList m_commands;
    const BatchStart &m_start;
    BatchLoop &m_loop;
    Done m_done;
    qsizetype m_index = 0;              // the command being sent
    QString m_message;                  // its text as sent, placeholders filled
    std::optional<QString> m_lastReply; // the reply to the last command sent
};
