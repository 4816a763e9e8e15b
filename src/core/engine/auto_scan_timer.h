#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class PlaceService;

// Repeats the full scan every few minutes while the auto-scan switch is on. The first scan comes
// one full interval after the start. A tick that finds a scan still running skips it and waits
// for the next tick, so scans never overlap.
class AutoScanTimer : public QObject {
    Q_OBJECT
public:
    AutoScanTimer(PlaceService *place, std::function<bool()> isScanning, std::function<void()> reScan,
                  QObject *parent = nullptr);

    void startScanTimer();
    void stopScanTimer();
    bool isActive() const { return m_timer.isActive(); }
    int intervalMs() const { return m_timer.interval(); }

    // The period of one interval unit; a minute for operators, shorter in tests.
    void setUnitMs(int ms) { m_unitMs = ms; }

    // The tick's time text: a 12-hour clock without a marker ("02" at 14:05).
    static QString tickTime(const QDateTime &now);

private:
    void tick();

    PlaceService *m_place;
    std::function<bool()> m_isScanning;
    std::function<void()> m_reScan;
    QTimer m_timer;
    int m_unitMs = 60 * 1000;
};
