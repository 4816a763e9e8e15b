#pragma once

#include "model/scan_ip_model.h"

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// A segment whose range cannot be expanded (type 4 with start greater than end).
class IpSegmentError : public std::runtime_error {
public:
    explicit IpSegmentError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Recognises and expands the four IP segment forms:
//   1 a.b.c.d   2 a.b.c.x-y   3 a.b.x1-x2.y1-y2   4 a.b.x1-x2.d
// Every octet is plain decimal 0 to 255 without leading zeros.
class ParseIpUtils {
public:
    // 1 … 4 for the first form the whole text matches, in that order; 0 when none does.
    static int segmentType(const QString &segment);
    // One model per address (port 4028), ascending by the ranged octet(s). A text of no form gives an empty list;
    // a type-4 range whose start exceeds its end throws IpSegmentError.
    static QList<ScanIpModel> parseIpSegment(const QString &segment, const QString &placeId = QStringLiteral("None"));

    static constexpr int minerApiPort = 4028;
};

namespace HiUtils {

// Absent when the text is one of the four IP segment forms (or empty: the required-field rule reports that),
// otherwise the message key "网段不合法请检查格式".
std::optional<QString> validatorSegment(const QString &text);

} // namespace HiUtils
