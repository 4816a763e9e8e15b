#pragma once

#include "model/address_state.h"

#include <QList>
#include <QPair>
#include <QString>

class HiDBManager;

// The last scan's census per farm: each address's state and the machines that went missing. Both tables are this
// program's own; each scan replaces its farm's rows. Failures throw DbError.
class ScanStateDao {
public:
    explicit ScanStateDao(HiDBManager *manager);

    void replace(const QString &placeId, const QList<QPair<QString, AddressState>> &states,
                 const QList<KnownMachine> &missing);
    ScanCensusSummary lastSummary(const QString &placeId);
    QList<QPair<QString, AddressState>> states(const QString &placeId);

private:
    HiDBManager *m_manager;
};
