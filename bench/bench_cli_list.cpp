// `rigwell-cli list --json` over a farm of 65,536 stored records, run under /usr/bin/time -v: wall time and peak
// resident memory of the program. Given another build of the program (--baseline PATH, for example a copy made
// before a change), it runs that one on the same database too, quotes the ratios, and says whether both printed
// the same bytes.
//
//   bench_cli_list [--records N] [--baseline PATH-TO-RIGWELL-CLI]
#include "bench_env.h"
#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

namespace {

const QString kCliRelativePath = QStringLiteral("/../src/cli/rigwell-cli");

struct Run {
    bool ok = false;
    double wallSeconds = 0;
    double peakMegabytes = 0;
    QString outputPath;
};

// Runs `cli args` under /usr/bin/time -v with its output in a file; the figures come from time's report.
Run runMeasured(const QString &cli, const QStringList &args, const QString &outputPath) {
    QProcess process;
    process.setStandardOutputFile(outputPath);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("/usr/bin/time"), QStringList{QStringLiteral("-v"), cli} + args);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(cli), process.readAllStandardError().constData());
        return {};
    }
    Run run;
    run.ok = true;
    run.wallSeconds = bench::secondsOf(timer);
    run.outputPath = outputPath;
    const QString report = QString::fromUtf8(process.readAllStandardError());
    const QRegularExpressionMatch peak =
        QRegularExpression(QStringLiteral("Maximum resident set size \\(kbytes\\): (\\d+)")).match(report);
    run.peakMegabytes = peak.hasMatch() ? peak.captured(1).toDouble() / 1024.0 : -1;
    return run;
}

bool sameBytes(const QString &a, const QString &b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    bench::IsolatedHome home; // inherited by the programs started below
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const QString &name) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const int records = option(QStringLiteral("--records")).isEmpty() ? 65536 : option("--records").toInt();
    const QString baseline = option(QStringLiteral("--baseline"));
    const QString cli = QCoreApplication::applicationDirPath() + kCliRelativePath;

    // A first run creates the settings, the current farm and the database the way the program lays them out.
    QProcess farms;
    farms.start(cli, {QStringLiteral("farm"), QStringLiteral("list")});
    farms.waitForFinished(60000);
    const QString placeId = QString::fromUtf8(farms.readAllStandardOutput()).section(QLatin1Char(' '), 1, 1);
    if (placeId.isEmpty())
        qFatal("rigwell-cli farm list printed no current farm");
    {
        // Where the program keeps it: its data folder and the file name joined with a backslash.
        const QString path =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Rigwell/rigwell\\machine_log_table.db");
        MachineLogDao dao(HiDBManager::openAt(path));
        HiDBManager::openAt(path)->useWriteAheadLog();
        QList<MachineLogModel> list;
        list.reserve(records);
        for (int i = 0; i < records; ++i) {
            MachineLogModel m = bench::filledRecord(i, int((qint64(i) * 40503) % 65536), placeId);
            m.worker = QStringLiteral("farm01.\"w\"\t%1").arg(i); // text JSON has to escape
            list << m;
        }
        dao.saveBatchMachineLog(list);
    }
    HiDBManager::closeAll();

    const QStringList listArgs{QStringLiteral("list"), QStringLiteral("--json")};
    const Run current = runMeasured(cli, listArgs, home.filePath(QStringLiteral("current.json")));
    if (!current.ok)
        return 1;
    bench::print("cli_list_json_records", records, "count", 0);
    bench::print("cli_list_json_s", current.wallSeconds, "s");
    bench::print("cli_list_json_peak_mb", current.peakMegabytes, "MB");
    bench::print("cli_list_json_output_mb", QFileInfo(current.outputPath).size() / 1048576.0, "MB");
    if (baseline.isEmpty())
        return 0;
    const Run before = runMeasured(baseline, listArgs, home.filePath(QStringLiteral("baseline.json")));
    if (!before.ok)
        return 1;
    bench::print("cli_list_json_baseline_s", before.wallSeconds, "s");
    bench::print("cli_list_json_baseline_peak_mb", before.peakMegabytes, "MB");
    bench::print("cli_list_json_time_vs_baseline_ratio", current.wallSeconds / before.wallSeconds, "ratio", 3);
    bench::print("cli_list_json_peak_vs_baseline_ratio", current.peakMegabytes / before.peakMegabytes, "ratio", 3);
    bench::print("cli_list_json_same_bytes_as_baseline", sameBytes(current.outputPath, before.outputPath) ? 1 : 0,
                 "bool", 0);
    return 0;
}
