#pragma once

#include "model/scan_ip_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class HiDBManager;

// Owns tb_ip_parse: the addresses the farms' segments expand to. Failures throw DbError.
class ScanIpDao {
public:
    explicit ScanIpDao(HiDBManager *manager);

    // Plain inserts (the database assigns ids) in transactions of 100; a failing chunk is rolled back and throws.
    void saveBatchScanIp(const QList<ScanIpModel> &list);
    // The farm's addresses, restricted to the given segment texts unless the list is empty; by id.
    QList<ScanIpModel> getScanIpList(const QStringList &segments, const QString &placeId);
    int selectCount(const QString &ipSegment, const QString &placeId);
    // Deletes the farm's addresses, or only those of one segment text; returns the number deleted.
    int delScanIp(const QString &placeId, const std::optional<QString> &ipSegment = std::nullopt);

private:
    HiDBManager *m_manager;
};
