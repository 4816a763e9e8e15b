// `rigwell-cli scan --json` over three farms served by minersim processes, each run under /usr/bin/time -v: wall
// time, CPU time and peak resident memory of the scanning program, plus what it found.
//
//   1. 127.254.0.0/16 with 2,560 live miners (ten in each /24, replies 20-80 ms late) and 62,976 absent addresses
//      (connects dropped like a powered-off host's, so each waits out the real 5 s connect time-out). The scan
//      is compared with the one-exchange-per-worker design it replaced, written out below as it was: 100 threads
//      per miner family, each walking its share with the blocking TcpUtils::sendTcpRequest, measured on the first
//      4,096 addresses of the same farm (160 live) and scaled to 65,536.
//   2. 127.254.0.0/22 with 441 live miners and 583 addresses where nothing listens.
//   3. 127.254.0.0/16 with 65,536 live miners (replies 20-80 ms late).
//
// An absent or live address costs a simulator one descriptor and the open-file limit is 20,000 per process, so a
// /16 is served by several minersim processes, each on its own slice. The scanner runs with the program's defaults
// (30 workers, 4,096 addresses in flight) in a fresh home per farm.
//
// The scanning program's main thread is sampled while it runs (its CPU seconds from /proc), beside the whole
// program's: the main thread only stores and counts what the workers read, and should stay well below one core.
//
//   bench_scan_farm [--skip-baseline] [--farms absent,refused,live] [--live-blocks N] [--cli PATH]
//
// --live-blocks scans only the first N /24s of the live farm (64: a /18), for a machine where a /16 takes too long;
// --cli measures another build of rigwell-cli (an older one, for a before-and-after).
#include "bench_env.h"
#include "miner/tcp_utils.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Outside the 127.2-251.x.y range the tests take; the other benchmarks use only a few /24s of 127.252-255.
const QString kNetwork = QStringLiteral("127.254");
const QString kCliRelativePath = QStringLiteral("/../src/cli/rigwell-cli");
const QString kSimRelativePath = QStringLiteral("/../tools/minersim/minersim");
const QString kLatency = QStringLiteral("20-80");
constexpr int kBlocks = 256;         // /24s in a /16
constexpr int kSimBlocks = 32;       // /24s per live simulator: 8,192 listeners plus connections, under 20,000 files
constexpr int kAbsentSimBlocks = 64; // /24s per absent simulator: 15,744 listeners and no connections
constexpr int kSliceBlocks = 16;     // the baseline's 4,096 addresses
constexpr int kOldWorkers = 100;     // per miner family
constexpr int kTimeoutMs = 5000;
constexpr int kCliLimitMs = 600000;
// The live miners of the mostly absent /16: ten per /24, evenly spaced.
const QList<int> kLiveHosts{12, 37, 62, 87, 112, 137, 162, 187, 212, 237};
constexpr int kFarm22Live = 441;

// CPU seconds (user + system) of a process's main thread so far; -1 once it has gone.
double mainThreadCpuSeconds(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // Fields after the command name in parentheses: state is field 3, utime 14 and stime 15.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// The first child of a process (the program /usr/bin/time runs), or 0.
qint64 firstChild(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().split(' ').value(0).toLongLong();
}

QString blockRange(int first, int last) {
    return kNetwork + QStringLiteral(".%1-%2").arg(first).arg(last);
}

QString addressAt(int index) {
    return kNetwork + QStringLiteral(".%1.%2").arg(index / 256).arg(index % 256);
}

// Spreads `live` of `total` addresses evenly.
bool isLive(int index, int live, int total) {
    return (qint64(index + 1) * live) / total > (qint64(index) * live) / total;
}

// minersim processes serving one farm; stopped (SIGTERM to each, by its own process) when the group goes.
class SimGroup {
public:
    ~SimGroup() { stop(); }

    void add(const QStringList &arguments) { m_arguments << arguments; }

    // Starts every simulator at once and waits until each listens; the time that took, or -1 with the reason.
    double start(QString *error) {
        const QString program = QCoreApplication::applicationDirPath() + kSimRelativePath;
        QElapsedTimer timer;
        timer.start();
        for (const QStringList &arguments : m_arguments) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(program, arguments);
            m_processes.push_back(std::move(process));
        }
        for (const auto &process : m_processes) {
            QByteArray output;
            while (!output.contains("minersim: listening after")) {
                if (process->state() == QProcess::NotRunning || !process->waitForReadyRead(120000)) {
                    process->waitForFinished(1000);
                    *error = QString::fromUtf8(output + process->readAll()).trimmed();
                    return -1;
                }
                output += process->readAll();
            }
        }
        return bench::millisecondsOf(timer);
    }

    void stop() {
        for (const auto &process : m_processes)
            process->terminate();
        for (const auto &process : m_processes)
            if (!process->waitForFinished(30000))
                process->kill();
        m_processes.clear();
    }

private:
    QList<QStringList> m_arguments;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// A home of its own for one farm, with one segment added through the program.
class FarmHome {
public:
    explicit FarmHome(const QString &cli) : m_cli(cli) {
        for (const char *sub : {"home", "config", "data", "runtime"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(m_dir.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("HOME", m_dir.path() + "/home");
        m_env.insert("XDG_CONFIG_HOME", m_dir.path() + "/config");
        m_env.insert("XDG_DATA_HOME", m_dir.path() + "/data");
        m_env.insert("XDG_RUNTIME_DIR", m_dir.path() + "/runtime");
    }

    // Runs the program (under /usr/bin/time -v when `measured`); the exit code, or -1 when it did not end. With
    // `mainCpuS`, the program's main thread is sampled every 100 ms and its last reading given.
    int run(const QStringList &arguments, bool measured, QByteArray *out, QByteArray *err, double *wallMs,
            double *mainCpuS = nullptr) const {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_dir.path()); // the log file lands here
        QElapsedTimer timer;
        timer.start();
        if (measured)
            process.start(QStringLiteral("/usr/bin/time"), QStringList{QStringLiteral("-v"), m_cli} + arguments);
        else
            process.start(m_cli, arguments);
        bool ended = false;
        qint64 program = 0;
        while (!ended && timer.elapsed() < kCliLimitMs) {
            ended = process.waitForFinished(100);
            if (!mainCpuS || ended)
                continue;
            if (program == 0)
                program = measured ? firstChild(process.processId()) : process.processId();
            if (const double cpu = program > 0 ? mainThreadCpuSeconds(program) : -1; cpu >= 0)
                *mainCpuS = cpu;
        }
        if (wallMs)
            *wallMs = bench::millisecondsOf(timer);
        if (!ended) {
            process.kill();
            process.waitForFinished(5000);
        }
        *out = process.readAllStandardOutput();
        *err = process.readAllStandardError();
        return ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    bool addSegment(const QString &segment) const {
        QByteArray out, err;
        if (run({QStringLiteral("segment"), QStringLiteral("add"), segment}, false, &out, &err, nullptr) == 0)
            return true;
        std::fprintf(stderr, "bench_scan_farm: segment add %s: %s%s\n", qPrintable(segment), out.constData(),
                     err.constData());
        return false;
    }

    QString logPath() const { return m_dir.filePath(QStringLiteral("log_file1.txt")); }

private:
    QString m_cli;
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

double timeField(const QByteArray &report, const char *label) {
    const QRegularExpression pattern(QRegularExpression::escape(QString::fromLatin1(label)) +
                                     QStringLiteral(": ([0-9.]+)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(report));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// One measured `rigwell-cli scan --json`, printed as "<prefix>_..." figures. Returns the wall time in ms (-1 on
// failure).
double measureScan(const FarmHome &home, const QByteArray &prefix) {
    // The fixed cost of starting the program on this home (settings, database, services), without a scan.
    QByteArray out, err;
    double startupMs = 0;
    home.run({QStringLiteral("segment"), QStringLiteral("list")}, false, &out, &err, &startupMs);

    double wallMs = 0;
    double mainCpuS = 0;
    const int status =
        home.run({QStringLiteral("scan"), QStringLiteral("--json")}, true, &out, &err, &wallMs, &mainCpuS);
    if (status != 0) {
        std::fprintf(stderr, "bench_scan_farm: %s scan failed (%d): %s\n", prefix.constData(), status,
                     err.right(2000).constData());
        return -1;
    }
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    const QJsonObject states = result.value(QStringLiteral("states")).toObject();
    const auto figure = [&](const char *name, double value, const char *unit, int decimals) {
        bench::print((prefix + "_" + name).constData(), value, unit, decimals);
    };
    figure("scan_ms", wallMs, "ms", 0);
    figure("cli_startup_ms", startupMs, "ms", 0);
    figure("scan_user_s", timeField(err, "User time (seconds)"), "s", 2);
    figure("scan_sys_s", timeField(err, "System time (seconds)"), "s", 2);
    figure("scan_main_thread_cpu_s", mainCpuS, "s", 2);
    figure("scan_main_thread_cores", mainCpuS * 1000.0 / wallMs, "cores", 2);
    figure("scan_peak_mb", timeField(err, "Maximum resident set size (kbytes)") / 1024.0, "MB", 1);
    figure("found_tessel", states.value(QStringLiteral("tessel")).toInt(), "count", 0);
    figure("found_antminer", states.value(QStringLiteral("antminer")).toInt(), "count", 0);
    figure("found_unknown", states.value(QStringLiteral("unknown")).toInt(), "count", 0);
    figure("found_silent", states.value(QStringLiteral("silent")).toInt(), "count", 0);
    figure("found_refused", states.value(QStringLiteral("refused")).toInt(), "count", 0);
    figure("stored", result.value(QStringLiteral("stored")).toInt(), "count", 0);
    return wallMs;
}

// The scan as it was before exchanges were multiplexed: one blocking exchange per worker at a time, a Tessel pass
// and an Antminer pass each with its own workers, running side by side; every address is connected anew for each
// command of each pass.
struct OldScan {
    double wallMs = 0;
    int tesselAnswered = 0;
    int antminerAnswered = 0;
};

OldScan runOldScan(const QStringList &addresses) {
    const QString tesselFirst = QStringLiteral("estats");
    const QStringList tesselFollowUps{QStringLiteral("{\"command\":\"version\"}"),
                                      QStringLiteral("{\"command\":\"pools\"}"), QStringLiteral("ascset|0,ip")};
    const QString antminerFirst = QStringLiteral("{\"command\":\"stats\"}");
    const QStringList antminerFollowUps{QStringLiteral("{\"command\":\"pools\"}")};
    std::atomic<int> tesselAnswered{0};
    std::atomic<int> antminerAnswered{0};

    // Worker w of a pass walks its contiguous share of the addresses, one after the other.
    const auto pass = [&](int worker, const QString &first, const QStringList &followUps, std::atomic<int> &answered) {
        const qsizetype total = addresses.size();
        const qsizetype begin = total * worker / kOldWorkers;
        const qsizetype end = total * (worker + 1) / kOldWorkers;
        for (qsizetype i = begin; i < end; ++i) {
            const std::optional<QString> reply =
                TcpUtils::sendTcpRequest(addresses[i], 4028, first, kTimeoutMs, kTimeoutMs);
            if (!reply || reply->isEmpty())
                continue;
            ++answered;
            for (const QString &command : followUps)
                TcpUtils::sendTcpRequest(addresses[i], 4028, command, kTimeoutMs, kTimeoutMs);
        }
    };

    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> workers;
    for (int w = 0; w < kOldWorkers; ++w) {
        workers.emplace_back(pass, w, std::cref(tesselFirst), std::cref(tesselFollowUps), std::ref(tesselAnswered));
        workers.emplace_back(pass, w, std::cref(antminerFirst), std::cref(antminerFollowUps),
                             std::ref(antminerAnswered));
    }
    for (std::thread &worker : workers)
        worker.join();
    return {bench::millisecondsOf(timer), tesselAnswered.load(), antminerAnswered.load()};
}

QStringList commonSimArguments(int seed) {
    return {QStringLiteral("--seed"), QString::number(seed), QStringLiteral("--threads"), QStringLiteral("1")};
}

bool startFarm(SimGroup &sims, const QByteArray &prefix) {
    QString error;
    const double startMs = sims.start(&error);
    if (startMs < 0) {
        std::fprintf(stderr, "bench_scan_farm: minersim did not start: %s\n", qPrintable(error));
        return false;
    }
    bench::print((prefix + "_sim_start_ms").constData(), startMs, "ms", 0);
    return true;
}

// Goal 1: the /16 where most addresses are absent, and the old design on its first 4,096 addresses.
bool mostlyAbsentFarm(const QString &cli, bool withBaseline) {
    const QByteArray prefix = "farm16_absent";
    SimGroup sims;
    QStringList live = commonSimArguments(42) + QStringList{QStringLiteral("--latency"), kLatency};
    for (int host : kLiveHosts)
        live << QStringLiteral("--segment") << blockRange(0, kBlocks - 1) + QStringLiteral(".%1").arg(host);
    sims.add(live);
    // The gaps between the live hosts of each /24, absent; a process per slice of /24s.
    for (int first = 0; first < kBlocks; first += kAbsentSimBlocks) {
        QStringList absent = commonSimArguments(43) + QStringList{QStringLiteral("--fault"), "absent=100%"};
        int from = 0;
        for (int host : kLiveHosts + QList<int>{256}) {
            if (host > from)
                absent << QStringLiteral("--segment")
                       << blockRange(first, first + kAbsentSimBlocks - 1) +
                              QStringLiteral(".%1-%2").arg(from).arg(host - 1);
            from = host + 1;
        }
        sims.add(absent);
    }
    const int liveCount = int(kLiveHosts.size()) * kBlocks;
    bench::print((prefix + "_addresses").constData(), 65536, "count", 0);
    bench::print((prefix + "_live").constData(), liveCount, "count", 0);
    bench::print((prefix + "_absent").constData(), 65536 - liveCount, "count", 0);
    if (!startFarm(sims, prefix))
        return false;

    FarmHome home(cli);
    if (!home.addSegment(blockRange(0, kBlocks - 1) + QStringLiteral(".0-255")))
        return false;
    const double scanMs = measureScan(home, prefix);
    if (scanMs < 0 || !withBaseline)
        return scanMs >= 0;

    QStringList slice;
    for (int i = 0; i < kSliceBlocks * 256; ++i)
        slice << addressAt(i);
    const OldScan old = runOldScan(slice);
    const double scaledMs = old.wallMs * 65536.0 / double(slice.size());
    bench::print("old_design_slice_addresses", slice.size(), "count", 0);
    bench::print("old_design_workers_per_pass", kOldWorkers, "count", 0);
    bench::print("old_design_slice_ms", old.wallMs, "ms", 0);
    bench::print("old_design_slice_tessel_answered", old.tesselAnswered, "count", 0);
    bench::print("old_design_slice_antminer_answered", old.antminerAnswered, "count", 0);
    bench::print("old_design_scaled_65536_ms", scaledMs, "ms", 0);
    bench::print((prefix + "_speedup_vs_old_design").constData(), scaledMs / scanMs, "x", 1);
    return true;
}

// Goal 2: a /22 where 441 miners answer and nothing listens anywhere else.
bool refusedFarm(const QString &cli) {
    const QByteArray prefix = "farm22_refused";
    constexpr int addresses = 1024;
    SimGroup sims;
    QStringList arguments =
        commonSimArguments(44) + QStringList{QStringLiteral("--latency"), kLatency, QStringLiteral("--segment"),
                                             blockRange(0, 3) + QStringLiteral(".0-255")};
    for (int i = 0; i < addresses; ++i)
        if (!isLive(i, kFarm22Live, addresses))
            arguments << QStringLiteral("--fault") << QStringLiteral("refuse=") + addressAt(i);
    sims.add(arguments);
    bench::print((prefix + "_addresses").constData(), addresses, "count", 0);
    bench::print((prefix + "_live").constData(), kFarm22Live, "count", 0);
    if (!startFarm(sims, prefix))
        return false;
    FarmHome home(cli);
    if (!home.addSegment(blockRange(0, 3) + QStringLiteral(".0-255")))
        return false;
    return measureScan(home, prefix) >= 0;
}

// Goal 3: a /16 of live miners (or its first `blocks` /24s).
bool liveFarm(const QString &cli, int blocks) {
    const QByteArray prefix = blocks == kBlocks ? QByteArray("farm16_live") : "live" + QByteArray::number(blocks * 256);
    SimGroup sims;
    for (int first = 0; first < blocks; first += kSimBlocks)
        sims.add(commonSimArguments(45 + first) +
                 QStringList{QStringLiteral("--latency"), kLatency, QStringLiteral("--segment"),
                             blockRange(first, qMin(first + kSimBlocks, blocks) - 1) + QStringLiteral(".0-255")});
    bench::print((prefix + "_addresses").constData(), blocks * 256, "count", 0);
    if (!startFarm(sims, prefix))
        return false;
    FarmHome home(cli);
    if (!home.addSegment(blockRange(0, blocks - 1) + QStringLiteral(".0-255")))
        return false;
    return measureScan(home, prefix) >= 0;
}

} // namespace

int main(int argc, char **argv) {
    bench::IsolatedHome home; // the baseline's log file lands in its working directory
    // The old design's 200 blocking exchanges, a socket each.
    bench::raiseOpenFileLimit(4096);
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const auto option = [&arguments](const char *name, const QString &fallback) {
        const qsizetype at = arguments.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : fallback;
    };
    const bool withBaseline = !arguments.contains(QStringLiteral("--skip-baseline"));
    const QString cli = option("--cli", QCoreApplication::applicationDirPath() + kCliRelativePath);
    const QStringList farms =
        option("--farms", QStringLiteral("absent,refused,live")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int liveBlocks = qBound(1, option("--live-blocks", QString::number(kBlocks)).toInt(), kBlocks);

    bool ok = true;
    if (farms.contains(QStringLiteral("absent")))
        ok = mostlyAbsentFarm(cli, withBaseline) && ok;
    if (farms.contains(QStringLiteral("refused")))
        ok = refusedFarm(cli) && ok;
    if (farms.contains(QStringLiteral("live")))
        ok = liveFarm(cli, liveBlocks) && ok;
    return ok ? 0 : 1;
}
