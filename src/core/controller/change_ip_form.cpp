/*
 * Checks the change-IP sheet's five inputs and gives each field either a message or nothing.
 * segmentError accepts one address or a range in the last number, and addressError accepts a
 * single address. errors gathers all five messages in the sheet's order, and isValid is true only
 * when none of them is present.
 */
#include "controller/change_ip_form.h"

#include "miner/parse_ip_utils.h"

namespace {

const QString requiredMessage = QStringLiteral("该字段为必填项");
const QString rangeExample = QStringLiteral("e.g. 192.168.3.1\ne.g. 192.168.3.1-10");
const QString addressExample = QStringLiteral("e.g. 192.168.3.1");

} // namespace

std::optional<QString> ChangeIpForm::segmentError(const QString &text) {
    if (text.isEmpty())
        return requiredMessage;
    // One address or a range in the last number, running upwards.
    const int type = ParseIpUtils::segmentType(text);
    // A segment type other than 1 or 2 gets the example message, and so does a true result from
    // HiUtils::validatorSegment, even when the type is accepted.
    if ((type != 1 && type != 2) || HiUtils::validatorSegment(text))
        return rangeExample;
    return std::nullopt;
}

std::optional<QString> ChangeIpForm::addressError(const QString &text) {
    if (text.isEmpty())
        return requiredMessage;
    if (ParseIpUtils::segmentType(text) != 1)
        return addressExample;
    return std::nullopt;
}

ChangeIpForm::Errors ChangeIpForm::errors(bool manual) const {
    // With manual false, the mask, gateway and DNS fields get no message whatever they hold, so
    // empty fields pass while the manual settings are off.
    const auto manualError = [manual](const QString &text) { return manual ? addressError(text) : std::nullopt; };
    return {segmentError(segment), manualError(mask), manualError(gateway), manualError(dns1), manualError(dns2)};
}

bool ChangeIpForm::isValid(bool manual) const {
    const Errors found = errors(manual);
    return !found.segment && !found.mask && !found.gateway && !found.dns1 && !found.dns2;
}
