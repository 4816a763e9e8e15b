#pragma once

#include <QString>
#include <optional>

// The temperature unit the operator chose ("tempUnitKey"): absent or 1 is Celsius, 2 Fahrenheit. Read in this
// one place; temperatures are stored in Celsius and converted only for display and input.
namespace TemperatureUnit {

// The stored setting; a value that cannot be read counts as absent (and is logged).
std::optional<qint64> stored();
// " °C " for absent or 1, otherwise " °F ": the text appended to temperature column titles.
QString label(std::optional<qint64> unit);

} // namespace TemperatureUnit
