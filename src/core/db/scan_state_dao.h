#pragma once

#include "model/address_state.h"

#include <QList>
#include <QPair>
#include <QString>

class HiDBManager;

// The last scan's census per farm: each address's state and the machines that went missing, and the farm's machines
// as the running scan found them. The tables are this program's own; each scan replaces its farm's rows. Failures
// throw DbError.
class ScanStateDao {
public:
    explicit ScanStateDao(HiDBManager *manager);

    // The farm's census of the scan that just ended: each address's state, the missing machines, and the boards
    // replaced since keepPrevious (replacedSincePrevious), kept beside them.
    void replace(const QString &placeId, const QList<QPair<QString, AddressState>> &states,
                 const QList<KnownMachine> &missing);
    // The census kept by the farm's last replace: counts, missing machines and replaced boards with their last values.
    ScanCensusSummary lastSummary(const QString &placeId);

    // Keeps the farm's machine records (identity and last values) as they are before a scan empties them (in the
    // database, not in memory: a farm may have tens of thousands).
    void keepPrevious(const QString &placeId);
    // The machines kept by keepPrevious that the farm's records no longer hold, in their old order: by chip id when
    // the machine had one (a miner that moved to another address is not missing, nor is one whose address now
    // answers with a board the previous scan did not know: that board was replaced), else by address.
    QList<KnownMachine> missingSincePrevious(const QString &placeId);
    // The machines kept by keepPrevious whose chip id is gone while their address answers with a chip id the
    // previous scan did not know (a board swap), in their old order; newDna is the chip id answering now.
    QList<KnownMachine> replacedSincePrevious(const QString &placeId);
    QList<QPair<QString, AddressState>> states(const QString &placeId);

private:
    HiDBManager *m_manager;
};
