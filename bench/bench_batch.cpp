// An LED-on batch over 5,000 simulated miners (each reply 20-80 ms late, 2 % silent) with 30 and 100 workers, run
// as the window runs it (MachineOperation shards with the common batch worker, the real 5 s time-out and the
// window of the default in-flight setting) and, in the same run, as the worker ran before the window: one machine
// after the other with the blocking TcpUtils::retryTcpRequest, written out below. Each is measured on the live
// miners alone (the window's own effect) and on the whole farm, where a silent miner costs three attempts that each
// wait out the time-out: walked one at a time, the shard holding the most silent miners sets the wall time (its
// floor is printed); in a window they wait side by side.
// The batch's exchange rate is quoted against what the machine can carry, measured in the same run the way
// bench_transport does it (100 client threads against a 1,000-miner farm that answers at once).
//
//   bench_batch [--skip-baseline]   (without the one-at-a-time walk: no before/after ratio, a few minutes less)
#include "app/logger.h"
#include "bench_env.h"
#include "bench_transport_rate.h"
#include "engine/batch_workers.h"
#include "engine/machine_operation.h"
#include "engine/scan_workers.h"
#include "miner/command_vocabulary.h"
#include "miner/send_message.h"
#include "miner/tcp_utils.h"
#include "model/miner_family.h"
#include "service/place_service.h"
#include "sim_farm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 127.255.x.y: outside the 127.2-251.x.y range the tests take and the 252-254 the other benchmarks use.
// 20 x 250 = 5,000 miners; the last octet never reaches 255.
const QString kBatchSegment = QStringLiteral("127.255.0-19.1-250");
const QString kReferenceSegment = QStringLiteral("127.255.20-23.1-250");
constexpr int kSilentPercent = 2;
constexpr int kTimeoutMs = 5000;
constexpr int kBatchLimitMs = 600000; // a safety net: a batch that is still running then is cancelled

// What one silent miner costs its worker: every attempt waits out the time-out, with a pause between attempts.
constexpr qint64 kSilentCostMs =
    qint64(TcpUtils::retryAttempts) * kTimeoutMs + qint64(TcpUtils::retryAttempts - 1) * TcpUtils::retryPauseMs;

// The work items a scan of the farm would leave: address, port and the kind fields the worker adapts commands by.
QList<ScanIpModel> itemsOf(const QList<SimMinerState> &miners) {
    QList<ScanIpModel> items;
    for (const SimMinerState &miner : miners) {
        ScanIpModel item;
        item.ip = miner.ip;
        item.port = 4028;
        item.cpu = miner.cpu;
        item.dna = miner.dna;
        item.machineType = MinerFamilies::machineTypeText(miner.kind == SimMinerKind::Antminer ? MinerFamily::Antminer
                                                                                               : MinerFamily::Tessel);
        items << item;
    }
    return items;
}

qint64 requestsReceived(const SimFarm &farm) {
    qint64 total = 0;
    for (const SimMinerState &miner : farm.states())
        total += miner.commandsReceived;
    return total;
}

// The common worker as it was before the window, for an LED batch: one machine after the other, each command
// through the blocking retrying request, the same log lines, results in blocks of 100.
void blockingWalk(const QList<ScanIpModel> &shard, const BatchStart &start, const WorkerContext &context) {
    MachineResultBlock block;
    for (const ScanIpModel &item : shard) {
        if (context.stopRequested())
            return;
        const QStringList commands = CommandVocabulary::adaptForMachine(
            start.commands, CommandVocabulary::machineKind(item), QDateTime::currentSecsSinceEpoch());
        std::optional<QString> result;
        for (qsizetype index = 0; index < commands.size(); ++index) {
            const QString message = HiUtils::buildSendMessage(commands[index], item);
            const std::optional<QString> reply = TcpUtils::retryTcpRequest(
                *item.ip, *item.port, message, start.timeoutMs, start.timeoutMs, context.stopFlag());
            if (CommandVocabulary::hasNoReply(reply)) {
                Logger::log(QStringLiteral("[指令] - 最后一条指令失败: ") + message + QStringLiteral(" 返回值: "));
                result = CommandResult::noResponse;
                break;
            }
            Logger::log(QStringLiteral("[指令] - 指令: ") + message + QStringLiteral(" 返回值: ") + *reply);
            if (index == commands.size() - 1)
                result = *reply;
        }
        if (result)
            block.results.append({*item.ip, {*result}});
        if (block.results.size() == BatchWorkers::kBlockSize) {
            context.sendResults(block);
            block.results.clear();
        }
    }
    if (!block.results.isEmpty())
        context.sendResults(block);
}

struct BatchRun {
    MachineOperationOutcome outcome;
    double wallMs = 0;
    bool finished = false;
};

BatchRun runBatch(const QList<QList<ScanIpModel>> &shards, bool windowed) {
    BatchStart start;
    start.commands = {QString(MinerCommand::ledOn)};
    start.timeoutMs = kTimeoutMs;
    start.window = ScanWorkers::windowPerWorker(ScanSettingsStore::defaultInFlightAddresses, int(shards.size()));
    MachineOperation operation;
    BatchRun run;
    QEventLoop loop;
    QObject::connect(&operation, &MachineOperation::finished, &loop, [&](const MachineOperationOutcome &outcome) {
        run.outcome = outcome;
        run.finished = !outcome.cancelled;
        loop.quit();
    });
    QTimer::singleShot(kBatchLimitMs, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    const bool started =
        operation.start(shards, [start, windowed](const QList<ScanIpModel> &shard, const WorkerContext &context) {
            if (windowed)
                BatchWorkers::isolateMultiPing(shard, start, context);
            else
                blockingWalk(shard, start, context);
        });
    if (started && operation.isRunning())
        loop.exec();
    run.wallMs = bench::millisecondsOf(timer);
    if (operation.isRunning())
        operation.cancel();
    return run;
}

qsizetype mostSilentInOneShard(const QList<QList<ScanIpModel>> &shards, const QSet<QString> &silent) {
    qsizetype most = 0;
    for (const QList<ScanIpModel> &shard : shards) {
        most = qMax(most, std::count_if(shard.begin(), shard.end(),
                                        [&](const ScanIpModel &item) { return silent.contains(*item.ip); }));
    }
    return most;
}

} // namespace

int main(int argc, char **argv) {
    bench::IsolatedHome home; // the workers log every exchange to the working directory
    SimFarmOptions batchOptions;
    batchOptions.segments = {kBatchSegment};
    batchOptions.seed = 42;
    batchOptions.latencyMinMs = 20;
    batchOptions.latencyMaxMs = 80;
    batchOptions.faults = {SimFaultRule{SimFault::Silent, QString(), kSilentPercent}};
    batchOptions.threads = 2;
    SimFarmOptions referenceOptions;
    referenceOptions.segments = {kReferenceSegment};
    referenceOptions.seed = 42;

    // Listeners of both farms, and both ends of every connection of the default window.
    const qint64 needed =
        SimFarm::descriptorsNeeded(6000, false) + 2 * qint64(ScanSettingsStore::defaultInFlightAddresses) + 1024;
    if (bench::raiseOpenFileLimit(needed) < needed) {
        std::fprintf(stderr, "bench_batch: needs %lld open files\n", static_cast<long long>(needed));
        return 1;
    }
    QCoreApplication app(argc, argv);
    const bool baseline = !app.arguments().contains(QStringLiteral("--skip-baseline"));

    // The reference first, with the batch farm not yet listening, so nothing else competes for the cores.
    double referencePerSecond = 0;
    {
        SimFarm reference(referenceOptions);
        QString error;
        if (!reference.start(&error)) {
            std::fprintf(stderr, "bench_batch: %s\n", qPrintable(error));
            return 1;
        }
        const QStringList addresses = reference.addresses();
        bench::exchangeRate(addresses, 8, 500, 5000); // warm-up
        referencePerSecond = bench::exchangeRate(addresses, 100, 60000, 15000, kTimeoutMs).perSecond;
    }
    bench::print("batch_reference_exchanges_per_s", referencePerSecond, "ex/s", 0);

    SimFarm farm(batchOptions);
    QString error;
    if (!farm.start(&error)) {
        std::fprintf(stderr, "bench_batch: %s\n", qPrintable(error));
        return 1;
    }
    const QList<SimMinerState> miners = farm.states();
    QSet<QString> silent;
    for (const SimMinerState &miner : miners) {
        if (miner.fault == SimFault::Silent)
            silent.insert(miner.ip);
    }
    const QList<ScanIpModel> items = itemsOf(miners);
    QList<ScanIpModel> live;
    std::copy_if(items.begin(), items.end(), std::back_inserter(live),
                 [&](const ScanIpModel &item) { return !silent.contains(*item.ip); });
    bench::print("batch_miners", items.size(), "count", 0);
    bench::print("batch_silent_miners", silent.size(), "count", 0);
    bench::print("batch_silent_miner_cost_ms", double(kSilentCostMs), "ms", 0);

    for (const int workers : {30, 100}) {
        for (const bool withSilent : {false, true}) {
            const QList<QList<ScanIpModel>> shards = MachineOperation::split(withSilent ? items : live, workers);
            const qsizetype mostSilent = mostSilentInOneShard(shards, silent);
            const QByteArray prefix =
                "batch_" + QByteArray::number(workers) + "_workers_" + (withSilent ? "whole_farm_" : "live_only_");
            const auto figure = [&](const char *name, double value, const char *unit, int decimals = 0) {
                bench::print((prefix + name).constData(), value, unit, decimals);
            };

            const qint64 requestsBefore = requestsReceived(farm);
            const BatchRun run = runBatch(shards, true);
            const qint64 requests = requestsReceived(farm) - requestsBefore;
            const double perSecond = double(requests) * 1000.0 / qMax(1.0, run.wallMs);
            const QSet<QString> failed(run.outcome.failList.begin(), run.outcome.failList.end());
            figure("window_per_worker",
                   ScanWorkers::windowPerWorker(ScanSettingsStore::defaultInFlightAddresses, int(shards.size())),
                   "count");
            figure("ms", run.wallMs, "ms");
            figure("finished", run.finished, "bool");
            figure("successes", run.outcome.successList.size(), "count");
            figure("failures", run.outcome.failList.size(), "count");
            figure("failures_are_the_silent_miners", withSilent ? failed == silent : failed.isEmpty(), "bool");
            figure("requests", double(requests), "count");
            figure("exchanges_per_s", perSecond, "ex/s");
            figure("share_of_reference_rate", perSecond / qMax(1.0, referencePerSecond), "ratio", 4);
            if (withSilent) // the silent miners wait side by side: about one of them is the floor
                figure("over_one_silent_miner_cost", run.wallMs / double(kSilentCostMs), "ratio", 2);
            if (!baseline)
                continue;

            const BatchRun before = runBatch(shards, false);
            figure("one_at_a_time_ms", before.wallMs, "ms");
            figure("one_at_a_time_finished", before.finished, "bool");
            figure("one_at_a_time_same_failures",
                   QSet<QString>(before.outcome.failList.begin(), before.outcome.failList.end()) == failed, "bool");
            if (withSilent)
                figure("one_at_a_time_silent_floor_ms", double(mostSilent * kSilentCostMs), "ms");
            figure("speedup_over_one_at_a_time", before.wallMs / qMax(1.0, run.wallMs), "ratio", 1);
        }
    }
    farm.stop();
    return 0;
}
