#include "scan_workers.h"

#include "app/logger.h"
#include "engine/alert_evaluator.h"
#include "engine/machine_result.h"
#include "engine/scan_block.h"
#include "miner/exchange_loop.h"
#include "model/miner_family.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace ScanWorkers {
namespace {

using Clock = ExchangeLoop::Clock;

const QByteArray kNoResponse = QStringLiteral("未响应").toUtf8();
const QByteArray kEstats = QByteArrayLiteral("estats");
const QByteArray kStats = QByteArrayLiteral("{\"command\":\"stats\"}");
const QList<QByteArray> kTesselFollowUps{QByteArrayLiteral("{\"command\":\"version\"}"),
                                         QByteArrayLiteral("{\"command\":\"pools\"}"),
                                         QByteArrayLiteral("ascset|0,ip")};
const QList<QByteArray> kAntminerFollowUps{QByteArrayLiteral("{\"command\":\"pools\"}")};

// Descriptors kept free for everything else the process opens (database, log, other operations).
constexpr rlim_t kDescriptorMargin = 256;

// The replies of one family for one address; `done` once no exchange of that family is left. They stay in the
// miner's UTF-8 until their block is filled: a full window holds half the memory it would as text.
struct FamilyReplies {
    QByteArrayList values;
    bool done = false;
};

// The block of one family that the worker is filling, and the next address of the shard it waits for.
struct FamilyBlock {
    explicit FamilyBlock(MinerFamily of) : family(of), block(of) {}

    bool isEmpty() const { return block.isEmpty() && replies.isEmpty(); }

    MinerFamily family;
    int cursor = 0;
    ScanBlock block;              // what the routine read, when it reads records
    QList<MachineResult> replies; // or the replies as they came
    qint64 replyBytes = 0;        // of those replies, as text
    int addresses = 0;
    Clock::time_point firstAt;
    bool timerArmed = false;
};

QStringList decoded(const QByteArrayList &replies) {
    QStringList texts;
    texts.reserve(replies.size());
    for (const QByteArray &reply : replies)
        texts << QString::fromUtf8(reply);
    return texts;
}

struct AddressScan {
    FamilyReplies tessel;
    FamilyReplies antminer;
    bool connected = false;
    bool refused = false;
    bool overflowed = false; // some reply passed the cap: the address answered, with no miner's reply
};

class ShardScan {
public:
    // Without `reading`, the replies go out as they came instead of records.
    ShardScan(const QList<Target> &addresses, const WorkerContext &context, const Options &options,
              const std::optional<Reading> &reading)
        : m_addresses(addresses), m_context(context), m_options(options), m_states(size_t(addresses.size())),
          m_readsRecords(reading.has_value()),
          m_alerts(reading ? reading->triggers : QList<TriggerModel>{}, reading ? reading->pools : QList<PoolModel>{}),
          m_reading{reading ? reading->placeId : QString(), &m_alerts} {}

    void run() {
        ExchangeLoop loop(m_context.stopEventFd());
        m_loop = &loop;
        advance();
        if (!loop.run() || m_context.stopRequested())
            return;
        flush(m_tessel);
        flush(m_antminer);
    }

private:
    FamilyReplies &replies(int index, MinerFamily family) {
        AddressScan &scan = m_states[size_t(index)];
        return family == MinerFamily::Tessel ? scan.tessel : scan.antminer;
    }

    // Sends what is ready in shard order, then starts the addresses the window has room for.
    void advance() {
        takeReady(m_tessel);
        takeReady(m_antminer);
        startMore();
    }

    void startMore() {
        const int window = std::max(1, m_options.window);
        while (m_next < m_addresses.size() && m_next - std::min(m_tessel.cursor, m_antminer.cursor) < window) {
            if (m_context.stopRequested())
                return;
            askEstats(m_next++);
        }
    }

    void ask(int index, const QByteArray &command, std::function<void()> connected,
             std::function<void(std::optional<QByteArray>)> done, std::function<void()> refused = {}) {
        const Target &address = m_addresses[index];
        m_loop->start({address.ip, address.port, command, m_options.timeoutMs, m_options.timeoutMs},
                      {std::move(connected), std::move(done), std::move(refused),
                       [this, index] { m_states[size_t(index)].overflowed = true; }});
    }

    // The one connect that decides whether anything listens: refused or unanswered, both families are done.
    void askEstats(int index) {
        ask(
            index, kEstats,
            [this, index] {
                m_states[size_t(index)].connected = true;
                askFirst(index, MinerFamily::Antminer, kStats, kAntminerFollowUps);
            },
            [this, index](std::optional<QByteArray> reply) {
                if (!m_states[size_t(index)].connected) {
                    end(index, MinerFamily::Antminer, {kNoResponse});
                    end(index, MinerFamily::Tessel, {kNoResponse});
                    return;
                }
                takeFirst(index, MinerFamily::Tessel, std::move(reply), kTesselFollowUps);
            },
            [this, index] { m_states[size_t(index)].refused = true; });
    }

    void askFirst(int index, MinerFamily family, const QByteArray &command, const QList<QByteArray> &followUps) {
        ask(index, command, nullptr, [this, index, family, &followUps](std::optional<QByteArray> reply) {
            takeFirst(index, family, std::move(reply), followUps);
        });
    }

    // The first command decides whether the family answers at all; each later command then adds its reply or the
    // empty text, one after the other, so the entry length is fixed once the first answered.
    void takeFirst(int index, MinerFamily family, std::optional<QByteArray> reply, const QList<QByteArray> &followUps) {
        if (!reply || reply->isEmpty())
            return end(index, family, {kNoResponse});
        replies(index, family).values = QByteArrayList{std::move(*reply)};
        askFollowUp(index, family, followUps, 0);
    }

    void askFollowUp(int index, MinerFamily family, const QList<QByteArray> &followUps, int step) {
        if (step == followUps.size())
            return end(index, family, std::move(replies(index, family).values));
        ask(index, followUps[step], nullptr, [this, index, family, &followUps, step](std::optional<QByteArray> reply) {
            replies(index, family).values << reply.value_or(QByteArray());
            askFollowUp(index, family, followUps, step + 1);
        });
    }

    void end(int index, MinerFamily family, QByteArrayList values) {
        FamilyReplies &target = replies(index, family);
        target.values = std::move(values);
        target.done = true;
        advance();
    }

    void takeReady(FamilyBlock &block) {
        while (block.cursor < m_addresses.size()) {
            FamilyReplies &ready = replies(block.cursor, block.family);
            if (!ready.done)
                break;
            if (!ready.values.isEmpty()) {
                const AddressScan &state = m_states[size_t(block.cursor)];
                if (block.isEmpty())
                    block.firstAt = Clock::now();
                MachineResult result{m_addresses[block.cursor].ip, decoded(std::exchange(ready.values, {})),
                                     state.refused, state.overflowed};
                if (m_readsRecords) {
                    // Read now, so that the block holds the record rather than the miner's replies.
                    ScanBlocks::add(block.block, result, m_reading);
                } else {
                    block.replyBytes += MachineResultBlock{0, {result}}.bytes();
                    block.replies << std::move(result);
                }
            }
            ++block.cursor;
            // The last address of the shard sends what is left at once.
            if (++block.addresses == kBlockSize || block.block.bytes + block.replyBytes >= kBlockBytes ||
                block.cursor == m_addresses.size())
                flush(block);
        }
        armAgeTimer(block);
    }

    // A block that has waited kBlockAgeMs since its first entry goes out however small it is.
    void armAgeTimer(FamilyBlock &block) {
        if (block.isEmpty() || block.timerArmed)
            return;
        block.timerArmed = true;
        m_loop->callAt(block.firstAt + std::chrono::milliseconds(kBlockAgeMs), [this, &block] {
            block.timerArmed = false;
            if (block.isEmpty())
                return;
            if (Clock::now() >= block.firstAt + std::chrono::milliseconds(kBlockAgeMs))
                flush(block);
            else
                armAgeTimer(block);
        });
    }

    void flush(FamilyBlock &block) {
        if (!block.block.isEmpty()) {
            const qint64 bytes = block.block.bytes;
            m_context.sendBlock(QVariant::fromValue(std::exchange(block.block, ScanBlock{block.family})), bytes);
        }
        if (!block.replies.isEmpty())
            m_context.sendResults({int(block.family), std::exchange(block.replies, {})});
        block.replyBytes = 0;
        block.addresses = 0;
    }

    const QList<Target> &m_addresses;
    const WorkerContext &m_context;
    const Options m_options;
    std::vector<AddressScan> m_states; // by shard index
    const bool m_readsRecords;
    const AlertEvaluator m_alerts;
    const ScanIngestion::Context m_reading;
    ExchangeLoop *m_loop = nullptr;
    int m_next = 0; // the next address to start
    FamilyBlock m_tessel{MinerFamily::Tessel};
    FamilyBlock m_antminer{MinerFamily::Antminer};
};

} // namespace

QList<Target> targetsOf(const QList<ScanIpModel> &rows) {
    QList<Target> targets;
    targets.reserve(rows.size());
    for (const ScanIpModel &row : rows) {
        if (row.ip && row.port)
            targets.append({*row.ip, *row.port});
        else
            Logger::log(QStringLiteral("扫描机器出现异常: ") + row.toString());
    }
    return targets;
}

void isolatePing(const QList<Target> &addresses, const WorkerContext &context, const Options &options,
                 const Reading &reading) {
    try {
        ShardScan(addresses, context, options, reading).run();
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("扫描线程出现异常: ") + context.name() + QStringLiteral(", ") +
                    QString::fromUtf8(error.what()));
    }
}

void isolatePingReplies(const QList<Target> &addresses, const WorkerContext &context, const Options &options) {
    try {
        ShardScan(addresses, context, options, std::nullopt).run();
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("扫描线程出现异常: ") + context.name() + QStringLiteral(", ") +
                    QString::fromUtf8(error.what()));
    }
}

int windowPerWorker(int totalWindow, int workers) {
    qint64 total = std::max(1, totalWindow);
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const rlim_t free = limit.rlim_cur > kDescriptorMargin ? limit.rlim_cur - kDescriptorMargin : 0;
        total = std::min<qint64>(total, qint64(free / 2));
    }
    return int(std::max<qint64>(1, total / std::max(1, workers)));
}

} // namespace ScanWorkers
