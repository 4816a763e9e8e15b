/*
 * Pure helpers for alert triggers. number parses trimmed text into a finite double, and the
 * exported functions use it to check the field, convert a typed Fahrenheit value into the stored
 * Celsius text, and format a stored value back into the display unit.
 */
#include "controller/trigger_form.h"

#include "app/hi_constant.h"
#include "app/translation_library.h"

#include <cmath>

namespace TriggerForm {
namespace {

std::optional<double> number(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Text that parses to an infinite or NaN value counts as not a number.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString twoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

} // namespace

std::optional<QString> valueError(const QString &text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("该字段为必填项");
    if (!number(text))
        return QStringLiteral("请输入数字");
    return std::nullopt;
}

QString storedValue(const QString &typed, bool fahrenheit) {
    // Celsius is stored as typed, without reformatting, so "40" stays "40", while Fahrenheit input
    // always gets two decimals.
    if (!fahrenheit)
        return typed.trimmed();
    // Expects text that passed valueError; "98.6" gives (98.6 − 32) × 5 / 9 = 37, stored as
    // "37.00".
    return twoDecimals((number(typed).value_or(0) - 32) * 5 / 9);
}

QString displayValue(const TriggerModel &trigger, bool fahrenheit) {
    const QString value = trigger.triggerValue.value_or(QString());
    if (trigger.attribute != QLatin1String(temperatureAttribute))
        return value;
    const std::optional<double> celsius = number(value);
    if (!celsius) // an older record holding something else is shown as it is
        return value;
    // A stored "40.00" shown in Fahrenheit is 40 × 9 / 5 + 32 = 104, giving "104.00 °F".
    const double shown = fahrenheit ? *celsius * 9 / 5 + 32 : *celsius;
    return twoDecimals(shown) + (fahrenheit ? QStringLiteral(" °F") : QStringLiteral(" °C"));
}

QString description(const TriggerModel &trigger, bool fahrenheit) {
    const QString attribute =
        HiConstant::valueOfKey(HiConstant::triggerAttributeListTxt(), trigger.attribute.value_or(QString()));
    const QString condition =
        HiConstant::valueOfKey(HiConstant::triggerConditionListTxt(), trigger.triggerCondition.value_or(QString()));
    return Translate::text(attribute) + QLatin1Char(' ') + Translate::text(condition) + QLatin1Char(' ') +
           displayValue(trigger, fahrenheit);
}

} // namespace TriggerForm
