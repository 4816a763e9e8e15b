/*
 * Reads the current farm's records page by page from page 1, reading the place id once per walk. A
 * page shorter than pageSize ends the walk, so 1000 records at 500 per page take three reads, the
 * last one empty.
 */
#include "machine_pages.h"

#include "db/machine_log_dao.h"
#include "service/place_service.h"

void MachinePages::forEach(const QString &search, int pageSize,
                           const std::function<void(const QList<MachineLogModel> &)> &take) const {
    const QString placeId = m_services.place->currentPlaceId();
    for (int page = 1;; ++page) {
        const QList<MachineLogModel> rows = m_services.machineDao->getMachineLogList(placeId, page, pageSize, search);
        if (!rows.isEmpty())
            take(rows);
        if (rows.size() < pageSize)
            break;
    }
}
