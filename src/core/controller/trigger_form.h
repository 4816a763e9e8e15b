#pragma once

#include "model/trigger_model.h"

#include <QString>
#include <optional>

// The rules of the alert trigger sheet: the typed temperature, its unit and how a trigger reads in the table.
// Temperatures are stored in Celsius; the operator types and reads them in the unit of "tempUnitKey".
namespace TriggerForm {

inline constexpr char poolAttribute[] = "1";
inline constexpr char temperatureAttribute[] = "2";

// The temperature field's check: absent when valid, else "该字段为必填项" or "请输入数字".
std::optional<QString> valueError(const QString &text);
// A valid typed temperature as stored: Fahrenheit converted to Celsius with two decimals ("104" → "40.00"),
// Celsius as typed (trimmed).
QString storedValue(const QString &typed, bool fahrenheit);
// The value column: a temperature in the display unit with two decimals and " °C" or " °F", a pool profile name
// unchanged.
QString displayValue(const TriggerModel &trigger, bool fahrenheit);
// "Attribute Condition Value", attribute and condition translated.
QString description(const TriggerModel &trigger, bool fahrenheit);

} // namespace TriggerForm
