#pragma once

#include "controller/hash_rate_report.h"

#include <QList>
#include <QObject>
#include <QString>

class MachineLogDao;
class PlaceService;
class ScanCoordinator;

// The desktop report: how the hash rates of the current farm's machines are distributed. Recomputed on
// request (the page is shown), after a scan ends and when another farm becomes current.
class PcReportController : public QObject {
    Q_OBJECT

public:
    struct Services {
        PlaceService *place = nullptr;
        MachineLogDao *machineDao = nullptr;
        ScanCoordinator *scanner = nullptr; // optional: without it only the other events recompute
    };

    explicit PcReportController(Services services, QObject *parent = nullptr);
    ~PcReportController() override;

    static PcReportController *to();

    // The current farm's powers in TH/s, ascending; empty without a current farm.
    const QList<double> &powers() const { return m_powers; }
    const HashRateReport &report() const { return m_report; }
    // The farm the powers were read for.
    QString placeId() const { return m_placeId; }

    // Reads the current farm's powers again. A failed read is logged and keeps the last report.
    void refresh();

signals:
    void reportChanged();

private:
    Services m_services;
    QString m_placeId;
    QList<double> m_powers;
    HashRateReport m_report;
};
