#pragma once

#include "engine/scan_coordinator.h"

#include <QObject>

class UiPort;

// What the person sees of a scan: the progress region while it runs, the action bar when it starts and ends, and
// an alert for each problem that stops it, in the texts the screens and the command line have always shown.
class ScanPresenter : public QObject {
    Q_OBJECT
public:
    ScanPresenter(ScanCoordinator &scan, UiPort *ui, QObject *parent = nullptr);

signals:
    void regionChanged(const QString &regionId);
};
