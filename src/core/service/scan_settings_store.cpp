/*
 * Holds the scan settings in use next to the raw stored values they were derived from. load and
 * readStore read the stored form, and apply derives the values in use, clamping out-of-range
 * numbers with a log line. Each change method writes one setting through change, which re-reads
 * the stored form inside SettingsSync::transact. readStore compares stored forms to report only
 * outside changes, and announce turns the bits it found into the matching signals.
 */
#include "scan_settings_store.h"

#include "app/app_settings.h"
#include "app/logger.h"

#include <cmath>

namespace {

// The decimal text of a number of seconds, always with a fraction ("1.0", "0.2").
QString secondsText(double seconds) {
    // With 'g' and 15 digits, 1.0 prints as "1" and gets ".0" appended, 0.2 stays "0.2", and
    // exponent text such as "1e-05" is left as it is.
    QString text = QString::number(seconds, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// A stored whole number within [low, high]; one out of range is used clamped, with a log line, and left stored.
int clamped(const SettingValue<qint64> &setting, const std::optional<qint64> &stored, qint64 low, qint64 high,
            const QString &invalidLabel) {
    // An absent value falls back to the default. The value is clamped while still qint64, so a
    // huge stored number cannot overflow the int. Example: a stored 0 threads within [1, 1000] is
    // used as 1, and since 1 differs from 0 a line ending "0, 使用 1" is logged.
    const qint64 value = stored.value_or(setting.defaultValue());
    const int used = int(qBound(low, value, high));
    if (used != value)
        Logger::log(invalidLabel + QStringLiteral("%1, 使用 %2").arg(value).arg(used));
    return used;
}

} // namespace

ScanSettingsStore::ScanSettingsStore(SettingsSync &sync, QObject *parent) : QObject(parent), m_sync(sync) {}

ScanSettingsStore::Stored ScanSettingsStore::readStored() {
    return {AppSettings::enableLoop.stored(), AppSettings::autoScanInterval.stored(), AppSettings::threadCount.stored(),
            AppSettings::inFlightAddresses.stored(), AppSettings::threadDelay.stored()};
}

void ScanSettingsStore::load() {
    // A first start stores the defaults of those that have one.
    AppSettings::autoScanInterval.get();
    AppSettings::threadCount.get();
    AppSettings::inFlightAddresses.get();
    AppSettings::threadDelay.get();
    // Read after the get calls, so the stored form includes any defaults they just wrote;
    // apply(true) also writes the start-up log lines.
    m_held.stored = readStored();
    apply(true);
}

void ScanSettingsStore::apply(bool atStart) {
    const Stored &stored = m_held.stored;
    m_held.loop = stored.loop.value_or(AppSettings::enableLoop.defaultValue());
    // The interval is kept within 1 to 1440 minutes, one day.
    m_held.interval =
        clamped(AppSettings::autoScanInterval, stored.interval, 1, 24 * 60, QStringLiteral("自动扫描间隔无效: "));
    // A hand-edited count of 0 or less would start no worker, and a scan would wait for ever.
    ScanSettings &settings = m_held.settings;
    settings.threadCount =
        clamped(AppSettings::threadCount, stored.threads, 1, maximumThreadCount, QStringLiteral("线程个数无效: "));
    if (atStart)
        Logger::log(QStringLiteral("初始化线程个数:") + QString::number(settings.threadCount));
    settings.inFlightAddresses = clamped(AppSettings::inFlightAddresses, stored.inFlight, 1, maximumInFlightAddresses,
                                         QStringLiteral("同时扫描的地址数无效: "));

    const QString delay = stored.delay.value_or(AppSettings::threadDelay.defaultValue());
    bool ok = false;
    // Surrounding spaces are trimmed first, so " 0.5 " gives 0.5. A text that is not a number,
    // infinity, NaN or a negative number falls back to 0.2 seconds.
    const double seconds = delay.trimmed().toDouble(&ok);
    settings.threadDelay = ok && std::isfinite(seconds) && seconds >= 0 ? seconds : 0.2;
    // Logs exactly when the fallback replaced the parsed value: a failed parse yields 0, which
    // differs from 0.2, and NaN never compares equal.
    if (settings.threadDelay != seconds)
        Logger::log(QStringLiteral("线程延迟无效: ") + delay + QStringLiteral(", 使用 ") +
                    secondsText(settings.threadDelay));
    if (atStart)
        Logger::log(QStringLiteral("初始化线程延迟:") + secondsText(settings.threadDelay));
}

void ScanSettingsStore::change(const std::function<void()> &write) {
    // The write runs after transact has caught up. readStored then records the form just written,
    // so the next readStore finds it equal and does not report this process's own change. If the
    // write throws, transact restores all of m_held, including the value in use set before the
    // store call.
    m_sync.transact(m_held, [&] {
        write();
        m_held.stored = readStored();
    });
}

void ScanSettingsStore::changeAutoScan(int minutes) {
    change([&] {
        m_held.interval = minutes;
        AppSettings::autoScanInterval.set(minutes);
    });
    emit scanSettingsChanged();
}

void ScanSettingsStore::changeAutoScanThreadCount(int count) {
    // Clamped before storing, so this path never stores an out-of-range count.
    count = qBound(1, count, maximumThreadCount);
    change([&] {
        m_held.settings.threadCount = count;
        Logger::log(QStringLiteral("默认扫描线程数修改为:") + QString::number(count));
        AppSettings::threadCount.set(count);
    });
    emit scanSettingsChanged();
}

void ScanSettingsStore::changeInFlightAddresses(int count) {
    count = qBound(1, count, maximumInFlightAddresses);
    change([&] {
        m_held.settings.inFlightAddresses = count;
        AppSettings::inFlightAddresses.set(count);
    });
    emit scanSettingsChanged();
}

void ScanSettingsStore::changeThreadDelay(double seconds) {
    change([&] {
        m_held.settings.threadDelay = seconds;
        Logger::log(QStringLiteral("默认扫描线程延迟数修改为:") + secondsText(seconds));
        // The delay is stored as text, 2 as "2.0", the form apply parses back.
        AppSettings::threadDelay.set(secondsText(seconds));
    });
    emit scanSettingsChanged();
}

void ScanSettingsStore::updateScanLoop(bool flag) {
    change([&] {
        AppSettings::enableLoop.set(flag);
        m_held.loop = flag;
    });
    // A loop change is announced on its own signal, matching the Loop bit in announce.
    emit enableScanLoopChanged(flag);
}

int ScanSettingsStore::readStore() {
    // Comparing stored forms lets an unchanged store skip apply and its log lines. before is a
    // copy, so the derived values can be compared after apply(false). Example: another process
    // changes threads from 8 to 16; the stored forms differ, apply sets threadCount to 16, and
    // Scan (128) is returned. A change from 0 to -5 clamps to 1 both times, so it returns 0
    // although the stored form is updated.
    const Stored stored = readStored();
    if (stored == m_held.stored)
        return 0;
    const Held before = m_held;
    m_held.stored = stored;
    apply(false);
    int changes = 0;
    if (before.loop != m_held.loop)
        changes |= SettingsChange::Loop;
    if (before.interval != m_held.interval || before.settings != m_held.settings)
        changes |= SettingsChange::Scan;
    return changes;
}

void ScanSettingsStore::announce(int changes) {
    if (changes & SettingsChange::Loop)
        emit enableScanLoopChanged(m_held.loop);
    if (changes & SettingsChange::Scan)
        emit scanSettingsChanged();
}
