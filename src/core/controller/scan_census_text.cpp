#include "scan_census_text.h"

#include <QLocale>

namespace ScanCensusText {

UiText summary(const ScanCensusSummary &census) {
    const QLocale grouping(QLocale::English); // 62,962 in both languages
    const auto number = [&](int value) { return grouping.toString(value); };
    UiText text(QStringLiteral("扫描结果"), {{QStringLiteral("miners"), number(census.miners())},
                                             {QStringLiteral("unknown"), number(census.count(AddressState::Unknown))},
                                             {QStringLiteral("silent"), number(census.count(AddressState::Silent))},
                                             {QStringLiteral("refused"), number(census.count(AddressState::Refused))}});
    if (!census.missing.isEmpty()) {
        QStringList named;
        for (const KnownMachine &machine : census.missing.mid(0, kNamedMissing))
            named << machine.ip;
        if (census.missing.size() > kNamedMissing)
            named << QStringLiteral("…");
        text.addLine(UiText(QStringLiteral("失联矿机"), {{QStringLiteral("count"), number(int(census.missing.size()))},
                                                         {QStringLiteral("list"), named.join(QStringLiteral(", "))}}));
    }
    return text;
}

} // namespace ScanCensusText
