// One log-monitoring round over 2,000 simulated miners, run by the monitoring job as the window runs it (a worker
// asking a window of machines at once, each reply appended to its file of the day as it arrives), first on a farm
// that answers at once and then on one where 2 % of the miners stay silent. The round's exchange rate is quoted
// against what the machine can carry, measured in the same run as bench_transport does it (100 client threads),
// and against one client asking one machine after the other: the pace of a round that walks the machines in turn.
// With silent miners that walk would also wait out every silent miner's 5 s time-out in turn (its floor is
// printed); the window waits for them side by side.
#include "app/logger.h"
#include "app/translation_library.h"
#include "bench_env.h"
#include "bench_transport_rate.h"
#include "engine/monitor_log_file.h"
#include "engine/monitor_log_job.h"
#include "miner/tcp_utils.h"
#include "model/miner_family.h"
#include "sim_farm.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

namespace {

// 127.203.x.y and 127.202.x.y: 8 x 250 = 2,000 miners each; 127.204.x.y: the reference farm.
const QString kCleanSegment = QStringLiteral("127.203.0-7.1-250");
const QString kSilentSegment = QStringLiteral("127.202.0-7.1-250");
const QString kReferenceSegment = QStringLiteral("127.204.0-3.1-250");
constexpr int kSilentPercent = 2;
constexpr int kTimeoutMs = 5000;

QList<ScanIpModel> itemsOf(const QList<SimMinerState> &miners) {
    QList<ScanIpModel> items;
    for (const SimMinerState &miner : miners) {
        ScanIpModel item;
        item.ip = miner.ip;
        item.port = 4028;
        item.cpu = miner.cpu;
        item.dna = miner.dna;
        item.type = miner.model;
        item.machineType = MinerFamilies::machineTypeText(miner.kind == SimMinerKind::Antminer ? MinerFamily::Antminer
                                                                                               : MinerFamily::Tessel);
        items << item;
    }
    return items;
}

struct RoundRun {
    double wallMs = 0;
    MonitorRoundOutcome outcome;
    bool finished = false;
};

// One round of the job, timed from its start to its end; the job is stopped before its next round.
RoundRun runRound(const QList<ScanIpModel> &items, const QString &root) {
    MonitorLogJob job;
    MonitorRoundStart start;
    start.root = root;
    start.timeoutMs = kTimeoutMs;
    job.setRoundStart(start);
    RoundRun run;
    QElapsedTimer timer;
    QEventLoop loop;
    QObject::connect(&job, &MonitorLogJob::progressChanged, &loop, [&](double percent) {
        if (percent > 0)
            timer.start();
    });
    QObject::connect(&job, &MonitorLogJob::roundFinished, &loop, [&](const MonitorRoundOutcome &outcome) {
        run.wallMs = bench::millisecondsOf(timer);
        run.outcome = outcome;
        run.finished = true;
        job.stop();
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (const std::optional<QString> error = job.start({50, 1, items, QDateTime::currentDateTime()})) {
        std::fprintf(stderr, "bench_monitor: %s\n", qPrintable(*error));
        return run;
    }
    loop.exec();
    job.stop();
    return run;
}

// The round as a walk on one thread: each machine asked with the blocking request and its block appended before
// the next is asked, the same files and log lines (the machines' replies as UTF-8, as the window writes them).
double walkRound(const QList<ScanIpModel> &items, const QString &root) {
    QElapsedTimer timer;
    timer.start();
    const QString prefix = TranslationLibrary::instance()->translate(QStringLiteral("机器日志"));
    MonitorLogFile::createDirectoryIfNotExists(MonitorLogFile::dayFolder(root, QDate::currentDate()));
    for (const ScanIpModel &item : items) {
        const bool antminer = item.machineType->contains(MinerFamilies::machineTypeText(MinerFamily::Antminer));
        const std::optional<QString> reply = TcpUtils::sendTcpRequest(
            *item.ip, 4028, antminer ? QStringLiteral("{\"command\":\"stats\"}") : QStringLiteral("estats"), kTimeoutMs,
            kTimeoutMs);
        const QDateTime now = QDateTime::currentDateTime();
        const QString path =
            MonitorLogFile::dayFolder(root, now.date()) + QLatin1Char('/') +
            MonitorLogFile::fileName(prefix, *item.ip, item.dna.value_or(QString()), item.type.value_or(QString()));
        const std::optional<QByteArray> bytes = reply ? std::optional<QByteArray>(reply->toUtf8()) : std::nullopt;
        if (MonitorLogFile::append(path, MonitorLogFile::block(now, bytes)))
            return -1;
        Logger::log(QStringLiteral("成功生成日志文件: ") + path);
    }
    return bench::millisecondsOf(timer);
}

qint64 filesBelow(const QString &root) {
    qint64 count = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

} // namespace

int main(int argc, char **argv) {
    bench::IsolatedHome home; // the files and the log go to the temporary working directory
    const qint64 needed = SimFarm::descriptorsNeeded(5000, false) + 2 * 100 + 1024;
    if (bench::raiseOpenFileLimit(needed) < needed) {
        std::fprintf(stderr, "bench_monitor: needs %lld open files\n", static_cast<long long>(needed));
        return 1;
    }
    QCoreApplication app(argc, argv);

    double referencePerSecond = 0;
    double oneClientPerSecond = 0;
    {
        SimFarmOptions options;
        options.segments = {kReferenceSegment};
        options.seed = 42;
        SimFarm reference(options);
        QString error;
        if (!reference.start(&error)) {
            std::fprintf(stderr, "bench_monitor: %s\n", qPrintable(error));
            return 1;
        }
        const QStringList addresses = reference.addresses();
        bench::exchangeRate(addresses, 8, 500, 5000); // warm-up
        referencePerSecond = bench::exchangeRate(addresses, 100, 60000, 15000, kTimeoutMs).perSecond;
        oneClientPerSecond = bench::exchangeRate(addresses, 1, 4000, 10000, kTimeoutMs).perSecond;
    }
    bench::print("monitor_reference_exchanges_per_s", referencePerSecond, "ex/s", 0);
    bench::print("monitor_one_client_exchanges_per_s", oneClientPerSecond, "ex/s", 0);

    for (const bool withSilent : {false, true}) {
        SimFarmOptions options;
        options.segments = {withSilent ? kSilentSegment : kCleanSegment};
        options.seed = 7;
        options.threads = 2;
        if (withSilent)
            options.faults = {SimFaultRule{SimFault::Silent, QString(), kSilentPercent}};
        SimFarm farm(options);
        QString error;
        if (!farm.start(&error)) {
            std::fprintf(stderr, "bench_monitor: %s\n", qPrintable(error));
            return 1;
        }
        const QList<SimMinerState> miners = farm.states();
        qint64 silent = 0;
        for (const SimMinerState &miner : miners)
            silent += miner.fault == SimFault::Silent ? 1 : 0;
        const QString root = QDir::currentPath() + (withSilent ? QStringLiteral("/silent") : QStringLiteral("/clean"));
        const RoundRun run = runRound(itemsOf(miners), root);
        const QByteArray prefix = withSilent ? "monitor_round_2pct_silent_" : "monitor_round_";
        const auto figure = [&](const char *name, double value, const char *unit, int decimals = 0) {
            bench::print((prefix + name).constData(), value, unit, decimals);
        };
        const double perSecond = double(miners.size()) * 1000.0 / qMax(1.0, run.wallMs);
        const double walkMs = double(miners.size() - silent) * 1000.0 / qMax(1.0, oneClientPerSecond);
        figure("miners", double(miners.size()), "count");
        figure("silent_miners", double(silent), "count");
        figure("finished", run.finished, "bool");
        figure("ms", run.wallMs, "ms");
        figure("files_written", double(run.outcome.written), "count");
        figure("files_on_disk", double(filesBelow(root)), "count");
        figure("silent_blocks", double(run.outcome.silent), "count");
        figure("exchanges_per_s", perSecond, "ex/s");
        figure("share_of_reference_rate", perSecond / qMax(1.0, referencePerSecond), "ratio", 3);
        if (!withSilent) {
            // Measured: the same round walked one machine after the other.
            const double walked = walkRound(itemsOf(miners), QDir::currentPath() + QStringLiteral("/walk"));
            figure("one_after_another_ms", walked, "ms");
            figure("speedup_over_one_after_another", walked / qMax(1.0, run.wallMs), "ratio", 2);
        } else {
            // Estimated: the live miners at one client's pace, and each silent miner's whole time-out in turn.
            figure("one_after_another_estimate_ms", walkMs + double(silent) * kTimeoutMs, "ms");
            figure("speedup_over_one_after_another", (walkMs + double(silent) * kTimeoutMs) / qMax(1.0, run.wallMs),
                   "ratio", 1);
        }
    }
    return 0;
}
