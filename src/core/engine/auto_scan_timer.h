#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class PlaceService;

// Repeats the full scan every few minutes while the auto-scan switch is on. The first scan comes
// one full interval after the start. A tick that finds a scan still running skips it and waits
// for the next tick, so scans never overlap. A scan that falls due while the operator works on the
// selection (a sheet open, a batch running) waits until that work is over, then runs at once: a scan
// empties the table and the selection under it.
class AutoScanTimer : public QObject {
    Q_OBJECT
public:
    AutoScanTimer(PlaceService *place, std::function<bool()> isScanning, std::function<void()> reScan,
                  QObject *parent = nullptr);

    void startScanTimer();
    void stopScanTimer();
    bool isActive() const { return m_timer.isActive(); }
    int intervalMs() const { return m_timer.interval(); }
    // A due scan is waiting for the operator's work to end.
    bool isWaiting() const { return m_waiting.isActive(); }

    // What keeps a due scan waiting, for the log ("sheet change_ip"); empty when nothing does.
    void setBusyCheck(std::function<QString()> busyWith) { m_busyWith = std::move(busyWith); }
    // How often a waiting scan looks again.
    void setRecheckMs(int ms) { m_waiting.setInterval(ms); }

    // The period of one interval unit; a minute for operators, shorter in tests.
    void setUnitMs(int ms) { m_unitMs = ms; }

    // The tick's time text: a 12-hour clock without a marker ("02" at 14:05).
    static QString tickTime(const QDateTime &now);

private:
    void tick();
    void recheck();

    PlaceService *m_place;
    std::function<bool()> m_isScanning;
    std::function<void()> m_reScan;
    std::function<QString()> m_busyWith;
    QTimer m_timer;
    QTimer m_waiting;
    int m_unitMs = 60 * 1000;
};
