/*
 * Drives the repeating rescan. m_timer calls tick once per interval. tick checks the switch, the
 * farm's segments, a running scan and the busy callback before it calls reScan. While work keeps a
 * due scan back, m_waiting calls recheck, which restarts the interval from the delayed scan and
 * then passes it through tick's checks again.
 */
#include "auto_scan_timer.h"

#include "app/logger.h"
#include "service/place_service.h"

#include <QDateTime>

AutoScanTimer::AutoScanTimer(PlaceService *place, std::function<bool()> isScanning, std::function<void()> reScan,
                             QObject *parent)
    : QObject(parent), m_place(place), m_isScanning(std::move(isScanning)), m_reScan(std::move(reScan)) {
    connect(&m_timer, &QTimer::timeout, this, &AutoScanTimer::tick);
    // One second by default; setRecheckMs overrides it.
    m_waiting.setInterval(1000);
    connect(&m_waiting, &QTimer::timeout, this, &AutoScanTimer::recheck);
}

void AutoScanTimer::startScanTimer() {
    // With the switch off, nothing starts and any running timer is left as it is.
    if (!m_place->scan().enableScanLoop())
        return;
    const int minutes = m_place->scan().autoScanSelectedValue();
    // The log assumes a minute unit, so it shows 300 seconds for 5 minutes even when a test has
    // shortened m_unitMs.
    Logger::log(QStringLiteral("定时调度间隔: %1 秒").arg(minutes * 60));
    // For example, 5 minutes with the default 60000 ms unit gives a 300000 ms period.
    m_timer.start(minutes * m_unitMs);
}

void AutoScanTimer::stopScanTimer() {
    Logger::log(QStringLiteral("销毁扫描定时器"));
    m_timer.stop();
    m_waiting.stop();
}

QString AutoScanTimer::tickTime(const QDateTime &now) {
    // Midnight and noon both map to 12 and 13 maps to 1. The hour is zero-padded, so 09:00 gives
    // "09".
    const int hour = now.time().hour() % 12 == 0 ? 12 : now.time().hour() % 12;
    return now.toString(QStringLiteral("yyyy-MM-dd ")) + QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')) +
           now.toString(QStringLiteral(":mm:ss"));
}

void AutoScanTimer::tick() {
    if (!m_place->scan().enableScanLoop()) {
        Logger::log(QStringLiteral("自动扫描开关没有开启, 停止"));
        // Both timers stop here, so only a new startScanTimer call resumes scanning.
        m_timer.stop();
        m_waiting.stop();
        return;
    }
    const QString time = tickTime(QDateTime::currentDateTime());
    const auto place = m_place->currentPlace();
    const QString farm = place ? place->toString() : QStringLiteral("null");
    // Without a segment this tick is skipped but the interval keeps running.
    if (m_place->currentEnableSegment().isEmpty()) {
        Logger::log(QStringLiteral("[%1] 当前场地: [%2] 没有配置网段, 停止扫描").arg(time, farm));
        return;
    }
    // A running scan skips the tick without waiting; the next scan comes a full interval later.
    if (m_isScanning()) {
        Logger::log(QStringLiteral("[%1] 当前场地: [%2] 上一次扫描尚未结束, 跳过本次自动扫描").arg(time, farm));
        return;
    }
    const QString busy = m_busyWith ? m_busyWith() : QString();
    if (!busy.isEmpty()) {
        // The wait is logged once. A main tick during the wait only restarts the recheck period.
        if (!m_waiting.isActive())
            Logger::log(QStringLiteral("[%1] 自动扫描等待: 操作进行中 (%2)").arg(time, busy));
        m_waiting.start();
        return;
    }
    m_waiting.stop();
    Logger::log(QStringLiteral("[%1] 当前场地: [%2] 开始重复调用扫描函数").arg(time, farm));
    m_reScan();
}

void AutoScanTimer::recheck() {
    // Still busy: keep polling.
    if (m_busyWith && !m_busyWith().isEmpty())
        return;
    m_waiting.stop();
    Logger::log(QStringLiteral("自动扫描继续: 操作已结束"));
    if (m_timer.isActive())
        m_timer.start(); // the next scan a full interval after this one
    tick();              // the scan that fell due, now, with the tick's own checks
}
