// An LED-on batch over 5,000 simulated miners (each reply 20-80 ms late, 2 % silent) with 30 and 100 workers,
// run as the window runs it: MachineOperation shards with the common batch worker and the real 5 s time-out.
// A silent miner costs its worker three attempts, each waiting out the time-out, so the wall time is bounded
// below by the shard holding the most silent miners; that floor is printed next to the measured time.
// The batch's exchange rate is quoted against what the machine can carry, measured in the same run the way
// bench_transport does it (100 client threads against a 1,000-miner farm that answers at once).
#include "bench_env.h"
#include "bench_transport_rate.h"
#include "engine/batch_workers.h"
#include "engine/machine_operation.h"
#include "miner/command_vocabulary.h"
#include "miner/tcp_utils.h"
#include "model/miner_family.h"
#include "sim_farm.h"

#include <QCoreApplication>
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
constexpr int kBatchLimitMs = 300000; // a safety net: a batch that is still running then is cancelled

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

struct BatchRun {
    MachineOperationOutcome outcome;
    double wallMs = 0;
    bool finished = false;
};

BatchRun runBatch(const QList<QList<ScanIpModel>> &shards) {
    BatchStart start;
    start.commands = {QString(MinerCommand::ledOn)};
    start.timeoutMs = kTimeoutMs;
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
        operation.start(shards, [start](const QList<ScanIpModel> &shard, const WorkerContext &context) {
            BatchWorkers::isolateMultiPing(shard, start, context);
        });
    if (started && operation.isRunning())
        loop.exec();
    run.wallMs = bench::millisecondsOf(timer);
    if (operation.isRunning())
        operation.cancel();
    return run;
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

    // Listeners of both farms, plus two connections for each of up to 100 workers, on both sides.
    const qint64 needed = SimFarm::descriptorsNeeded(6000, false) + 1024;
    if (bench::raiseOpenFileLimit(needed) < needed) {
        std::fprintf(stderr, "bench_batch: needs %lld open files\n", static_cast<long long>(needed));
        return 1;
    }
    QCoreApplication app(argc, argv);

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
    bench::print("batch_miners", items.size(), "count", 0);
    bench::print("batch_silent_miners", silent.size(), "count", 0);

    for (const int workers : {30, 100}) {
        const QList<QList<ScanIpModel>> shards = MachineOperation::split(items, workers);
        qsizetype mostSilent = 0;
        for (const QList<ScanIpModel> &shard : shards) {
            mostSilent = qMax(mostSilent, std::count_if(shard.begin(), shard.end(), [&](const ScanIpModel &item) {
                                  return silent.contains(*item.ip);
                              }));
        }
        const qint64 requestsBefore = requestsReceived(farm);
        const BatchRun run = runBatch(shards);
        const qint64 requests = requestsReceived(farm) - requestsBefore;
        const double perSecond = double(requests) * 1000.0 / qMax(1.0, run.wallMs);
        const QSet<QString> failed(run.outcome.failList.begin(), run.outcome.failList.end());

        const QByteArray prefix = "batch_" + QByteArray::number(workers) + "_workers_";
        const auto figure = [&](const char *name, double value, const char *unit, int decimals = 0) {
            bench::print((prefix + name).constData(), value, unit, decimals);
        };
        figure("ms", run.wallMs, "ms");
        figure("finished", run.finished, "bool");
        figure("successes", run.outcome.successList.size(), "count");
        figure("failures", run.outcome.failList.size(), "count");
        figure("success_percent", 100.0 * run.outcome.successList.size() / qMax<qsizetype>(1, items.size()), "%", 1);
        figure("failures_are_the_silent_miners", failed == silent, "bool");
        figure("most_silent_in_one_shard", double(mostSilent), "count");
        figure("silent_floor_ms", double(mostSilent * kSilentCostMs), "ms");
        figure("wall_over_silent_floor", run.wallMs / qMax(1.0, double(mostSilent * kSilentCostMs)), "ratio", 2);
        figure("requests", double(requests), "count");
        figure("exchanges_per_s", perSecond, "ex/s");
        figure("share_of_reference_rate", perSecond / qMax(1.0, referencePerSecond), "ratio", 4);
    }
    farm.stop();
    return 0;
}
