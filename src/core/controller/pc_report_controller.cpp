/*
 * Keeps the current farm's machine powers in ascending order and the HashRateReport built from
 * them. It rereads them through the machine DAO when refresh is called directly, when another farm
 * becomes current, or when a scan finishes. The constructor registers the controller in
 * ServiceRegistry.
 */
#include "controller/pc_report_controller.h"

#include "app/logger.h"
#include "app/service_registry.h"
#include "db/db_error.h"
#include "db/machine_log_dao.h"
#include "engine/scan_coordinator.h"
#include "service/place_service.h"

PcReportController::PcReportController(Services services, QObject *parent) : QObject(parent), m_services(services) {
    ServiceRegistry::put(this);
    if (m_services.place)
        // A rename or a new farm leaves the machines as they are; only another current farm changes the report.
        connect(m_services.place, &PlaceService::currentPlaceChanged, this, &PcReportController::refresh);
    if (m_services.scanner)
        connect(m_services.scanner, &ScanCoordinator::scanFinished, this, &PcReportController::refresh);
}

PcReportController::~PcReportController() {
    // The registration is removed only when it is this object, so a controller registered later
    // stays findable.
    if (ServiceRegistry::find<PcReportController>() == this)
        ServiceRegistry::remove<PcReportController>();
}

PcReportController *PcReportController::to() {
    return ServiceRegistry::find<PcReportController>();
}

void PcReportController::refresh() {
    const QString placeId = m_services.place ? m_services.place->currentPlaceId() : QString();
    QList<double> powers;
    // Without a current farm or a DAO, the report is rebuilt from an empty list and placeId
    // becomes empty.
    if (!placeId.isEmpty() && m_services.machineDao) {
        try {
            powers = m_services.machineDao->getPowerAscByPlace(placeId);
        } catch (const DbError &error) {
            Logger::log(QStringLiteral("算力查询失败: ") + error.message());
            return;
        }
    }
    // The farm, the powers and the report are replaced together and only after a successful read,
    // so they always describe the same farm.
    m_placeId = placeId;
    m_powers = powers;
    m_report = HashRateReport::fromPowers(m_powers);
    emit reportChanged();
}
