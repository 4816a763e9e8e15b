// The firmware upgrade as the window runs it (MachineOperation shards of the upgrade worker, at most three workers,
// the real time-outs): 30 ordinary boards take a 2 MB image in 1300-byte pieces through the management API, then
// 30 Antminer units take it whole by upload to their web server. Printed: the wall time of each run, the mean time
// from a machine's start to its result, the pieces sent per second, and that rate against the exchange rate three
// blocking clients get from the same machine (what three workers could do with one short command at a time),
// measured in the same run. Every machine is then asked whether it holds the image.
#include "bench_env.h"
#include "bench_transport_rate.h"
#include "engine/machine_operation.h"
#include "engine/upgrade_worker.h"
#include "miner/command_vocabulary.h"
#include "miner/upgrade_pieces.h"
#include "model/miner_family.h"
#include "sim_farm.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <cstdio>

namespace {

// 127.185.x.y: a range of this feature's own, away from the tests and the other benchmarks.
const QString kBoards = QStringLiteral("127.185.1.1-30");
// All three ranges sit in 127.185.x: 30 boards take pieces, 30 Antminers take an upload, and 100
// Tessel miners set the baseline exchange rate.
const QString kAntminers = QStringLiteral("127.185.2.1-30");
const QString kReference = QStringLiteral("127.185.3.1-100");
constexpr int kImageBytes = 2 * 1024 * 1024;
// The Antminer farm and UpgradeStart are both given this port, so the upload reaches the simulated
// web servers only while the two agree.
constexpr quint16 kHttpPort = 18080;

// wallSeconds is the time of the whole operation, meanMachineSeconds the average time from a
// machine's start to its result, and ok the number of results not marked as failures.
struct RunFigures {
    double wallSeconds = 0;
    double meanMachineSeconds = 0;
    int ok = 0;
};

// Gives each simulated miner one item on port 4028, whose machine type text is Antminer for the
// Antminer kind and Tessel for any other kind.
QList<ScanIpModel> itemsOf(const SimFarm &farm) {
    QList<ScanIpModel> items;
    for (const SimMinerState &miner : farm.states()) {
        ScanIpModel item;
        item.ip = miner.ip;
        item.port = 4028;
        item.cpu = miner.cpu;
        item.machineType = MinerFamilies::machineTypeText(miner.kind == SimMinerKind::Antminer ? MinerFamily::Antminer
                                                                                               : MinerFamily::Tessel);
        items << item;
    }
    return items;
}

// specificArrived records when each machine began, keyed by the ip read from its JSON payload;
// resultsArrived adds the time elapsed since then for each result, looked up by result.key, and
// counts the results that did not fail.
RunFigures upgrade(const QList<ScanIpModel> &items, const UpgradeStart &start) {
    MachineOperation operation;
    QHash<QString, qint64> began;
    double machineMs = 0;
    RunFigures figures;
    QObject::connect(&operation, &MachineOperation::specificArrived, &operation, [&](const QVariant &payload) {
        const QJsonDocument json = QJsonDocument::fromJson(payload.toString().toUtf8());
        began.insert(ScanIpModel::fromJson(json.object()).ip.value_or(QString()), QDateTime::currentMSecsSinceEpoch());
    });
    QObject::connect(&operation, &MachineOperation::resultsArrived, &operation,
                     [&](int, const QList<MachineResult> &results) {
                         for (const MachineResult &result : results) {
                             machineMs += double(QDateTime::currentMSecsSinceEpoch() - began.value(result.key));
                             figures.ok += result.isFailure() ? 0 : 1;
                         }
                     });
    QEventLoop loop;
    QObject::connect(&operation, &MachineOperation::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    // The items are split into at most kMaxWorkers shards, and each shard runs isolateMultiUpgrade
    // with the same start.
    operation.start(MachineOperation::split(items, UpgradeWorker::kMaxWorkers),
                    [start](const QList<ScanIpModel> &shard, const WorkerContext &context) {
                        UpgradeWorker::isolateMultiUpgrade(shard, start, context);
                    });
    // The loop is entered only while the operation still runs, so a run that finished inside
    // start() does not leave exec() waiting for a finished signal that has already been sent.
    if (operation.isRunning())
        loop.exec();
    figures.wallSeconds = bench::secondsOf(clock);
    // The summed machine times are divided by the item count, taken as at least 1: for example, 30
    // machines totalling 90,000 ms give 3 s.
    figures.meanMachineSeconds = machineMs / 1000.0 / qMax<qsizetype>(1, items.size());
    return figures;
}

// Counts the miners whose stored image hash equals sha, which is how the run checks that each
// machine ended up holding the image.
int holdingImage(const SimFarm &farm, const QString &sha) {
    int count = 0;
    for (const SimMinerState &miner : farm.states())
        count += miner.imageSha256 == sha ? 1 : 0;
    return count;
}

bool startFarm(SimFarm &farm) {
    QString error;
    if (farm.start(&error))
        return true;
    std::fprintf(stderr, "bench_upgrade: %s\n", qPrintable(error));
    return false;
}

} // namespace

int main(int argc, char **argv) {
    bench::IsolatedHome home; // the workers log every piece to the working directory
    QCoreApplication app(argc, argv);

    double referencePerSecond = 0;
    {
        SimFarmOptions options;
        options.segments = {kReference};
        options.tesselPercent = 100;
        options.q905Percent = 0;
        options.antminerPercent = 0;
        SimFarm reference(options);
        if (!startFarm(reference))
            return 1;
        bench::exchangeRate(reference.addresses(), 3, 300, 3000); // warm-up
        // The baseline uses kMaxWorkers clients, as many as the upgrade's workers, and stops at
        // 20,000 exchanges or 10 s.
        referencePerSecond =
            bench::exchangeRate(reference.addresses(), UpgradeWorker::kMaxWorkers, 20000, 10000).perSecond;
    }
    bench::print("upgrade_reference_exchanges_per_s_3_clients", referencePerSecond, "ex/s", 0);

    QByteArray image(kImageBytes, Qt::Uninitialized);
    for (char &byte : image)
        byte = char(QRandomGenerator::global()->bounded(256));
    // The hex SHA-256 of the random image is the value holdingImage compares against each miner's
    // imageSha256.
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
    UpgradeStart start;
    start.image = image;
    start.fileName = QStringLiteral("bench.aup");
    start.httpPort = kHttpPort;
    // The command list is the image pieces followed by a single reboot command, which is why the
    // line below subtracts one: 1,700 commands mean 1,699 pieces.
    start.commands = UpgradePieces::build(image, 0x5eed, UpgradePieces::mmVersionFor(QDate::currentDate())) +
                     QStringList{QString(MinerCommand::reboot)};
    const int pieces = int(start.commands.size()) - 1;

    {
        SimFarmOptions options;
        options.segments = {kBoards};
        options.tesselPercent = 100;
        options.q905Percent = 0;
        options.antminerPercent = 0;
        options.threads = 2;
        SimFarm boards(options);
        if (!startFarm(boards))
            return 1;
        const QList<ScanIpModel> items = itemsOf(boards);
        const RunFigures run = upgrade(items, start);
        // Counts every machine's pieces over the shared wall time, e.g. 1,000 pieces × 30 machines
        // in 60 s give 500 pieces/s.
        const double piecesPerSecond = double(pieces) * double(items.size()) / run.wallSeconds;
        bench::print("upgrade_pieces_machines", double(items.size()), "machines", 0);
        bench::print("upgrade_pieces_per_image", double(pieces), "pieces", 0);
        bench::print("upgrade_pieces_wall", run.wallSeconds, "s");
        bench::print("upgrade_pieces_per_machine", run.meanMachineSeconds, "s");
        bench::print("upgrade_pieces_per_s", piecesPerSecond, "pieces/s", 0);
        // Compares the piece rate with what three blocking clients manage with short commands on
        // the same host.
        bench::print("upgrade_pieces_vs_reference_exchanges", piecesPerSecond / referencePerSecond, "ratio");
        bench::print("upgrade_pieces_ok", double(run.ok), "machines", 0);
        bench::print("upgrade_pieces_holding_image", double(holdingImage(boards, sha)), "machines", 0);
    }
    {
        SimFarmOptions options;
        options.segments = {kAntminers};
        options.tesselPercent = 0;
        options.q905Percent = 0;
        options.antminerPercent = 100;
        options.httpPort = kHttpPort;
        options.threads = 2;
        SimFarm antminers(options);
        if (!startFarm(antminers))
            return 1;
        const QList<ScanIpModel> items = itemsOf(antminers);
        const RunFigures run = upgrade(items, start);
        bench::print("upgrade_http_machines", double(items.size()), "machines", 0);
        bench::print("upgrade_http_wall", run.wallSeconds, "s");
        bench::print("upgrade_http_per_machine", run.meanMachineSeconds, "s");
        // Uses decimal megabytes: 2,097,152 bytes × 30 machines is about 62.9 MB, which over a 20
        // s run prints about 3.15 MB/s.
        bench::print("upgrade_http_mb_per_s", double(kImageBytes) * double(items.size()) / 1e6 / run.wallSeconds,
                     "MB/s");
        bench::print("upgrade_http_ok", double(run.ok), "machines", 0);
        bench::print("upgrade_http_holding_image", double(holdingImage(antminers, sha)), "machines", 0);
    }
    return 0;
}
