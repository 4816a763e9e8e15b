#pragma once

#include "app/logger.h"
#include "model/scan_ip_model.h"

#include <QList>
#include <QSet>
#include <cmath>

namespace HiUtils {

// Cuts a list, in order, into slices of ceil(length / count) elements; the last slice holds the rest.
// Fewer slices than count come out when the list is short (10 items, count 8: 5 slices of 2).
template <typename T> QList<QList<T>> splitList(const QList<T> &list, int count) {
    if (count <= 0) {
        Logger::log(QStringLiteral("[splitList]出现异常 - count must be positive: %1").arg(count));
        return {};
    }
    QList<QList<T>> slices;
    const qsizetype size = qsizetype(std::ceil(double(list.size()) / double(count)));
    if (size == 0)
        return slices;
    for (qsizetype start = 0; start < list.size(); start += size)
        slices.append(list.mid(start, size));
    return slices;
}

// Keeps the first model of each address, in first-seen order; models without an address are dropped.
inline QList<ScanIpModel> removeDuplicates(const QList<ScanIpModel> &list) {
    QList<ScanIpModel> result;
    QSet<QString> seen;
    for (const ScanIpModel &model : list) {
        if (!model.ip || seen.contains(*model.ip))
            continue;
        seen.insert(*model.ip);
        result.append(model);
    }
    return result;
}

} // namespace HiUtils
