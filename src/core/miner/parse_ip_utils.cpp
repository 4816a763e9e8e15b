/*
 * Turns an IP segment text into one scan model per address. segmentType tries the four anchored
 * patterns in order and returns the 1-based index of the first that matches the whole text.
 * parseIpSegment switches on that number and hands the text to the matching expander, which splits
 * at dots and dashes and appends models to one output list in ascending order. Each model carries
 * the caller's placeId, the original segment text and the fixed miner API port. validatorSegment
 * reuses segmentType and also requires every range to run upwards.
 */
#include "parse_ip_utils.h"

#include "app/logger.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// An octet is plain decimal 0 to 255 without leading zeros: "020" would be stored as typed and could not be
// scanned (address parsers refuse it, or read it as octal).
const char *const kPatterns[4] = {
    R"(^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$)",
    R"(^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])-(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$)",
    R"(^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){2}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])-(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])-(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$)",
    R"(^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){2}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])-(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$)",
};

// Compiled once on the first call, since a function-local static is initialised a single time, and
// then shared by every later segmentType call. The list keeps kPatterns order, and that order is
// what gives the type numbers 1 to 4.
const QList<QRegularExpression> &patterns() {
    // anchoredPattern ends the match at the true end of the text: a bare "$" would also accept a trailing newline.
    static const QList<QRegularExpression> compiled = [] {
        QList<QRegularExpression> list;
        for (const char *pattern : kPatterns)
            list << QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
        return list;
    }();
    return compiled;
}

ScanIpModel address(const QString &ip, const QString &segment, const QString &placeId) {
    ScanIpModel model;
    model.placeId = placeId;
    model.ipSegment = segment;
    model.ip = ip;
    model.port = ParseIpUtils::minerApiPort;
    return model;
}

// Reads "x-y" as {x, y}. A missing or non-numeric side becomes 0 through toInt, so "7" alone
// yields {7, 0}.
std::pair<int, int> rangeOf(const QString &piece) {
    const QStringList bounds = piece.split(QLatin1Char('-'));
    return {bounds.value(0).toInt(), bounds.value(1).toInt()};
}

// a.b.c.x-y; ipSegment is the text the caller was handed (type 3 passes its own).
void expandLastOctet(const QString &text, const QString &segment, const QString &placeId, QList<ScanIpModel> &out) {
    const QStringList pieces = text.split(QLatin1Char('.'));
    const QString prefix = pieces.mid(0, 3).join(QLatin1Char('.'));
    const auto [start, end] = rangeOf(pieces.value(3));
    for (int i = start; i <= end; ++i)
        out << address(prefix + QLatin1Char('.') + QString::number(i), segment, placeId);
}

void expandThirdAndLast(const QString &segment, const QString &placeId, QList<ScanIpModel> &out) {
    const QStringList pieces = segment.split(QLatin1Char('.'));
    const QString prefix = pieces.mid(0, 2).join(QLatin1Char('.'));
    const auto [start, end] = rangeOf(pieces.value(2));
    for (int i = start; i <= end; ++i)
        expandLastOctet(prefix + QLatin1Char('.') + QString::number(i) + QLatin1Char('.') + pieces.value(3), segment,
                        placeId, out);
}

void expandThird(const QString &segment, const QString &placeId, QList<ScanIpModel> &out) {
    const QStringList pieces = segment.split(QLatin1Char('.'));
    if (pieces.size() != 4)
        throw IpSegmentError(QStringLiteral("Invalid IP segment format: ") + segment);
    const QStringList bounds = pieces[2].split(QLatin1Char('-'));
    if (bounds.size() != 2)
        throw IpSegmentError(QStringLiteral("Invalid range format in IP segment: ") + segment);
    const int start = bounds[0].toInt();
    const int end = bounds[1].toInt();
    if (start < 0 || end > 255)
        throw IpSegmentError(QStringLiteral("IP octet out of range (0-255)"));
    // "10.1.4-2.9" matches pattern 4 but arrives here with start 4 and end 2, so it throws.
    if (start > end)
        throw IpSegmentError(QStringLiteral("Invalid range: start (%1) > end (%2)").arg(start).arg(end));
    for (int i = start; i <= end; ++i)
        out << address(pieces[0] + QLatin1Char('.') + pieces[1] + QLatin1Char('.') + QString::number(i) +
                           QLatin1Char('.') + pieces[3],
                       segment, placeId);
}

// Every "x-y" octet of a segment text has x <= y.
bool rangesRunUpwards(const QString &text) {
    for (const QString &octet : text.split(QLatin1Char('.'))) {
        if (!octet.contains(QLatin1Char('-')))
            continue;
        const auto [start, end] = rangeOf(octet);
        if (start > end)
            return false;
    }
    return true;
}

} // namespace

// Stops at the first full match. The four forms differ in which octets carry a dash (none, fourth,
// third and fourth, third only), so at most one pattern can match, and the order only fixes the
// numbering.
int ParseIpUtils::segmentType(const QString &segment) {
    const QList<QRegularExpression> &list = patterns();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].match(segment).hasMatch())
            return i + 1;
    return 0;
}

// Type 0 falls to the default branch and returns an empty list. Only type 4 can throw, and a
// reversed type-2 or type-3 range just yields fewer or no models.
QList<ScanIpModel> ParseIpUtils::parseIpSegment(const QString &segment, const QString &placeId) {
    QList<ScanIpModel> out;
    switch (segmentType(segment)) {
    case 1:
        out << address(segment, segment, placeId);
        break;
    case 2:
        expandLastOctet(segment, segment, placeId, out);
        break;
    case 3:
        expandThirdAndLast(segment, placeId, out);
        break;
    case 4:
        expandThird(segment, placeId, out);
        break;
    default:
        break;
    }
    return out;
}

namespace HiUtils {

// An empty text passes here. Any other text passes only when it matches a form and all of its
// ranges run upwards; everything else gets the message key back.
std::optional<QString> validatorSegment(const QString &text) {
    static const QString invalid = QStringLiteral("网段不合法请检查格式");
    if (text.isEmpty())
        return std::nullopt;
    try {
        // A range must run upwards: "10.10.1.9-3" has the form but no address, and would be stored empty.
        if (ParseIpUtils::segmentType(text) != 0 && rangesRunUpwards(text))
            return std::nullopt;
    } catch (const std::exception &e) {
        Logger::log(QStringLiteral("[validatorSegment]校验网段合法性 出现异常 - ") + QString::fromUtf8(e.what()));
    }
    // Also reached after the catch block has logged a std::exception, so a throwing check counts
    // as an invalid segment.
    return invalid;
}

} // namespace HiUtils
