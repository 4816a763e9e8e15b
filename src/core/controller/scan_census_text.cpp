/*
 * Turns a scan census into text for the person. The first line carries four counts with grouped
 * thousands. After it comes one extra line for each list of missing or replaced machines that is
 * not empty. Each of those lines names at most kNamedMissing addresses.
 */
#include "scan_census_text.h"

#include <QLocale>

namespace ScanCensusText {

QString number(int value) {
    // The English locale is fixed so the separator is always a comma, whatever the system locale.
    return QLocale(QLocale::English).toString(value); // 62,962 in both languages
}

UiText namedList(const QString &key, const QList<KnownMachine> &machines) {
    QStringList named;
    // mid returns the whole list when it is shorter than kNamedMissing.
    for (const KnownMachine &machine : machines.mid(0, kNamedMissing))
        named << machine.ip;
    // Example: 12 missing machines read as count "12" with ten addresses followed by "…".
    if (machines.size() > kNamedMissing)
        named << QStringLiteral("…");
    return UiText(key, {{QStringLiteral("count"), number(int(machines.size()))},
                        {QStringLiteral("list"), named.join(QStringLiteral(", "))}});
}

UiText summary(const ScanCensusSummary &census) {
    UiText text(QStringLiteral("扫描结果"), {{QStringLiteral("miners"), number(census.miners())},
                                             {QStringLiteral("unknown"), number(census.count(AddressState::Unknown))},
                                             {QStringLiteral("silent"), number(census.count(AddressState::Silent))},
                                             {QStringLiteral("refused"), number(census.count(AddressState::Refused))}});
    if (!census.missing.isEmpty())
        text.addLine(namedList(QStringLiteral("失联矿机"), census.missing));
    if (!census.replaced.isEmpty())
        text.addLine(namedList(QStringLiteral("换板矿机"), census.replaced));
    return text;
}

} // namespace ScanCensusText
