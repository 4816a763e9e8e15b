#include "test_env.h"

#include "app/hi_cache_keys.h"

#include <QSettings>
#include <unistd.h>

namespace rigwell::test {

QString loopbackBase() {
    // 127.<pid high>.<pid low> keeps concurrently running test programs on different addresses.
    const int pid = int(getpid());
    return QStringLiteral("127.%1.%2").arg((pid >> 8) % 250 + 2).arg(pid & 0xff);
}

void keepProbeOnLoopback() {
    // The file the store opens in this environment; written before the store is opened, so no open store misses it.
    QSettings store(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Rigwell/rigwell.ini"),
                    QSettings::IniFormat);
    store.setValue(QLatin1String(CacheKey::startupProbeUrlKey), QString::fromLatin1(kTestProbeUrl));
    store.sync();
}

} // namespace rigwell::test
