#pragma once

#include "model/address_state.h"

#include <QStringList>
#include <functional>
#include <optional>

class ColumnLayout;
class ScanStateDao;

// The current farm's last scan census as it is kept in the database, for the machine table page: the count the
// "Missing (N)" button shows after the end-of-scan message has gone, and the rows of the missing machines sheet.
// Screens read it here, never the database.
class LastScanCensus {
public:
    LastScanCensus(ScanStateDao *dao, std::function<QString()> currentPlaceId);

    // Reads the farm's census again: after a scan, and when another farm becomes current. A failed read is logged
    // and leaves an empty census; it returns false, so that a caller that reports the census can say it failed.
    bool refresh();
    const ScanCensusSummary &summary() const { return m_summary; }
    int missingCount() const { return int(m_summary.missing.size()); }

    // The columns of the sheet: address, chip id, model, family, worker, hash rate, highest temperature, scan time.
    static const QStringList &columnKeys();
    // Their titles as the machine table writes them, in the active language and temperature unit.
    static QStringList titles(const ColumnLayout &columns, const QString &tempUnitLabel);
    // One machine's cells under those titles, as the machine table shows them (temperature in the unit, the
    // scan time as local time); values the last record did not hold are empty.
    static QStringList cells(const KnownMachine &machine, std::optional<qint64> tempUnit);

private:
    ScanStateDao *m_dao;
    std::function<QString()> m_currentPlaceId;
    ScanCensusSummary m_summary;
};
