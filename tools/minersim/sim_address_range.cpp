/*
 * Expands the dotted segment forms into address lists and normalises single addresses. Four
 * anchored patterns decide a segment's form; the third and fourth dot-separated parts are then
 * read as ranges and crossed. canonical accepts only four parts of 1 to 3 digits, each up to 255,
 * and drops leading zeros; isLoopback builds on canonical.
 */
#include "sim_address_range.h"

#include <QRegularExpression>

namespace SimAddressRange {

namespace {

// Matches one octet from 0 to 255 written with up to three digits, so forms with leading zeros
// such as 007 also match.
const QString octet = QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)");

struct Range {
    int first = 0;
    int last = 0;
};

// A single number gives first == last: "5" gives {5, 5} and "1-200" gives {1, 200}.
Range rangeOf(const QString &text) {
    const QStringList bounds = text.split(QLatin1Char('-'));
    return {bounds.value(0).toInt(), bounds.value(bounds.size() - 1).toInt()};
}

} // namespace

bool expand(const QString &segment, QStringList *addresses, QString *error) {
    static const QRegularExpression single(QStringLiteral("^(%1\\.){3}%1$").arg(octet));
    static const QRegularExpression lastRange(QStringLiteral("^(%1\\.){3}%1-%1$").arg(octet));
    static const QRegularExpression twoRanges(QStringLiteral("^(%1\\.){2}%1-%1\\.%1-%1$").arg(octet));
    static const QRegularExpression thirdRange(QStringLiteral("^(%1\\.){2}%1-%1\\.%1$").arg(octet));

    const QStringList parts = segment.split(QLatin1Char('.'));
    // Results gather in found and reach addresses only on success, so a failed segment leaves the
    // caller's list untouched.
    QStringList found;
    if (single.match(segment).hasMatch()) {
        found << canonical(segment);
    } else if (lastRange.match(segment).hasMatch() || twoRanges.match(segment).hasMatch() ||
               thirdRange.match(segment).hasMatch()) {
        // In every matching form the ranges sit only in the third and fourth parts, and the first
        // two are printed back as integers, which drops leading zeros. For example,
        // 127.1.1-4.1-250 gives 4 × 250 = 1000 addresses, with the fourth part varying fastest.
        const Range third = rangeOf(parts[2]);
        const Range fourth = rangeOf(parts[3]);
        if (third.first > third.last || fourth.first > fourth.last) {
            *error = QStringLiteral("reversed range in segment \"%1\"").arg(segment);
            return false;
        }
        for (int c = third.first; c <= third.last; ++c)
            for (int d = fourth.first; d <= fourth.last; ++d)
                found << QStringLiteral("%1.%2.%3.%4").arg(parts[0].toInt()).arg(parts[1].toInt()).arg(c).arg(d);
    } else {
        *error =
            QStringLiteral("\"%1\" is not a segment (a.b.c.d, a.b.c.x-y, a.b.x1-x2.y1-y2 or a.b.x1-x2.d)").arg(segment);
        return false;
    }
    *addresses << found;
    return true;
}

QString canonical(const QString &address) {
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return {};
    QStringList numbers;
    for (const QString &part : parts) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
        if (!digits.match(part).hasMatch() || part.toInt() > 255)
            return {};
        const int value = part.toInt();
        numbers << QString::number(value);
    }
    return numbers.join(QLatin1Char('.'));
}

bool isLoopback(const QString &address) {
    const QString normal = canonical(address);
    return !normal.isEmpty() && normal.startsWith(QLatin1String("127."));
}

} // namespace SimAddressRange
