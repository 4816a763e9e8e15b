// The Tessel stats text, its LED and network-settings replies, and the hash-rate conversion.
#include "fuzz_support.h"
#include "miner/parse_machine_log_utils.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = fuzz::text(data, size);
    static const QRegularExpression twoDecimals(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"));

    fuzz::allowingInvalid([&] {
        const MachineLogModel record = ParseMachineLogUtils::parse(input);
        // Both rates were read, so both must be numbers with two decimals.
        for (const auto &rate : {record.ghsspd, record.ghsavg})
            fuzz::check(rate && twoDecimals.match(*rate).hasMatch(), "hash rate with two decimals", rate.value_or(""));
    });
    fuzz::allowingInvalid([&] {
        const QString tera = ParseMachineLogUtils::gigaToTeraText(input, "fuzz");
        fuzz::check(twoDecimals.match(tera).hasMatch(), "converted rate with two decimals", tera);
    });
    ParseMachineLogUtils::parseLedStatus(input);
    ParseMachineLogUtils::parseTypeFromVer(input);
    ParseMachineLogUtils::parseFanStatus(input, input.left(4), QString(), input.right(3));
    fuzz::allowingInvalid([&] {
        MachineLogModel record;
        ParseMachineLogUtils::applyIpSettings(record, input);
    });
    return 0;
}
