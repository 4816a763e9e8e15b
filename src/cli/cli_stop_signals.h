#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT and SIGTERM delivered as a signal on the main thread's event loop, so a foreground job ends as its own
// stop would (the handler only writes a byte to a pipe). The default handling returns when this is destroyed.
class CliStopSignals : public QObject {
    Q_OBJECT
public:
    explicit CliStopSignals(QObject *parent = nullptr);
    ~CliStopSignals() override;

signals:
    void stopRequested(int signalNumber);

private:
    QSocketNotifier *m_notifier = nullptr;
};
