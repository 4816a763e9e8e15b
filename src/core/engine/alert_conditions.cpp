/*
 * Parses operator numbers and applies the comparisons behind alert codes. evaluateCondition turns
 * a temperature comparison into the mark "2" or nothing, after readNumber has accepted both sides.
 * checkStringsInDefaults tests whether pool addresses are present.
 */
#include "alert_conditions.h"

#include "app/logger.h"

#include <QRegularExpression>
#include <QSet>

namespace AlertConditions {

std::optional<double> readNumber(const QString &text) {
    // Accepts "12", "-3.5", "7." and ".5", and rejects "1e3", "1,5" and an empty text; the text is
    // trimmed before the match.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toDouble();
}

QString evaluateCondition(const QString &code, const QString &left, const QString &right) {
    static const QStringList known{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    // An unknown code gives no mark before either side is parsed.
    if (!known.contains(code))
        return {};
    const auto l = readNumber(left);
    const auto r = readNumber(right);
    if (!l || !r)
        return {};
    bool holds = false;
    if (code == QLatin1String("1"))
        holds = *l > *r;
    else if (code == QLatin1String("2"))
        holds = *l < *r;
    else if (code == QLatin1String("3"))
        holds = *l == *r;
    else
        holds = *l != *r;
    // For example, code "1" with left "85" and right "80" holds, since 85 > 80, and yields "2".
    // Code "3" compares the doubles exactly.
    return holds ? QStringLiteral("2") : QString();
}

bool checkStringsInDefaults(const QStringList &expected, const QStringList &actual) {
    const QSet<QString> present(actual.begin(), actual.end());
    for (const QString &text : expected) {
        if (!present.contains(text)) {
            // The whole actual list is logged, not just the missing address, and the scan stops at
            // the first miss.
            Logger::log(QStringLiteral("矿池URL篡改：[") + actual.join(QStringLiteral(", ")) + QStringLiteral("]"));
            return false;
        }
    }
    return true;
}

} // namespace AlertConditions
