/*
 * Builds the hash-rate distribution from an ascending list of values. calculateRanges picks the
 * quartile boundaries, fromPowers counts each value into one of four classes and derives
 * percentages and legends, and boundaryText formats the boundaries that the legends show.
 */
#include "controller/hash_rate_report.h"

#include "app/logger.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

double quartile(const QList<double> &powers, double share) {
    const auto position = static_cast<qsizetype>(std::floor(static_cast<double>(powers.size()) * share));
    return powers.at(std::min(position, powers.size() - 1));
}

} // namespace

QList<double> HashRateReport::calculateRanges(const QList<double> &powers) {
    if (powers.isEmpty())
        return {};
    const double infinity = std::numeric_limits<double>::infinity();
    return {-infinity, quartile(powers, 0.25), quartile(powers, 0.5), quartile(powers, 0.75), infinity};
}

QString HashRateReport::boundaryText(double value) {
    // For example 50 first gives "50" and then "50.0", 95.3 stays "95.3", and the infinite outer
    // ranges get no suffix.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // A whole number still reads as a real number (50.0), the way the values are shown elsewhere.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

HashRateReport HashRateReport::fromPowers(const QList<double> &powers) {
    HashRateReport report;
    report.total = static_cast<int>(powers.size());
    report.ranges = calculateRanges(powers);
    if (powers.isEmpty())
        return report;

    // Worked example: {0, 80, 100, 120, 150} gives q2 = 100 and q3 = 120, so the classes count 1,
    // 1, 1 and 2, that is 20.0%, 20.0%, 20.0% and 40.0%.
    const double middle = report.ranges.at(2);
    const double upper = report.ranges.at(3);
    report.classes.resize(ClassCount);
    for (const double value : powers) {
        if (value == 0.0)
            ++report.classes[Zero].count;
        else if (value < middle)
            ++report.classes[Low].count;
        else if (value < upper)
            ++report.classes[Middle].count;
        else
            ++report.classes[High].count;
    }
    Logger::log(QStringLiteral("算力计算完毕"));

    for (PowerClass &powerClass : report.classes) {
        // total is at least 1 here, because an empty list returned above.
        powerClass.percent = powerClass.count * 100.0 / report.total;
        powerClass.percentText = QString::number(powerClass.percent, 'f', 1) + QLatin1Char('%');
    }
    report.classes[Zero].legend = QStringLiteral("0");
    report.classes[Low].legend = QStringLiteral("0 - ") + boundaryText(middle);
    report.classes[Middle].legend = boundaryText(middle) + QStringLiteral(" - ") + boundaryText(upper);
    report.classes[High].legend = QStringLiteral(">= ") + boundaryText(upper);
    return report;
}
