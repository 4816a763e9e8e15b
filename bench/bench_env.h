#pragma once

#include "isolated_home.h"
#include "model/machine_log_model.h"

// Small helpers the benchmark programs share: an isolated home, a monotonic stopwatch and the output line.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace bench {

// Everything a benchmark writes (settings, databases, key file, log) stays in a temporary home that is removed
// at exit; the same isolation the tests use.
using IsolatedHome = rigwell::test::IsolatedEnvironment;

// One figure per line: "name value unit".
inline void print(const char *name, double value, const char *unit, int decimals = 2) {
    std::printf("%s %.*f %s\n", name, decimals, value, unit);
    std::fflush(stdout);
}

inline double secondsOf(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}
inline double millisecondsOf(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Lifts the soft open-file limit to at least `wanted` (up to the hard limit); returns the soft limit now in force.
inline qint64 raiseOpenFileLimit(qint64 wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (qint64(limit.rlim_cur) < wanted) {
        const rlim_t target = limit.rlim_max == RLIM_INFINITY ? rlim_t(wanted) : qMin(rlim_t(wanted), limit.rlim_max);
        limit.rlim_cur = target;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return qint64(limit.rlim_cur);
}

// A machine record with every field filled, as a scan of a real miner leaves it, for the farm `placeId`.
// Record i gets its own dna, address (10.x.y.z from `host`), worker and scan time; one in fifty alerts.
inline MachineLogModel filledRecord(int i, int host, const QString &placeId) {
    MachineLogModel m;
    const QStringList &names = MachineLogModel::fieldNames();
    for (int f = 1; f < names.size(); ++f) {
        if (MachineLogModel::isIntegerField(f))
            m.setValue(f, qint64(f % 2));
        else
            m.setValue(f, QStringLiteral("%1").arg((i * 131 + f * 17) % 100000));
    }
    m.placeId = placeId;
    m.ip = QStringLiteral("10.%1.%2.%3").arg(host / 65536).arg(host / 256 % 256).arg(host % 256);
    m.dna = QStringLiteral("0123456789ab%1").arg(i, 8, 16, QLatin1Char('0'));
    m.ver = QStringLiteral("T21-2024.03.18-release");
    m.systemstatu = QStringLiteral("In Work");
    m.machineType = QStringLiteral("Tessel");
    m.worker = QStringLiteral("farm01.%1").arg(i);
    m.updateAt = 1760000000000 + i;
    m.execType = i % 50 == 0 ? std::optional<QString>(QStringLiteral("2")) : std::nullopt;
    return m;
}

} // namespace bench
