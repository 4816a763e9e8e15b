#pragma once

#include <QString>
#include <optional>

// Display conversions of the machine table and the alert settings: temperatures, times, uptime, work mode.
// None of them throws: a value that cannot be converted gives the empty text and a log line.
namespace HiUtils {

// "30" gives "86.00": the number times 9, divided by 5, plus 32, with exactly two decimals. Empty gives empty.
QString celsiusToFahrenheit(const QString &text);
// (number - 32) x 5 / 9 with exactly two decimals. Empty gives empty.
QString fahrenheitToCelsius(const QString &text);

// Local "yyyy-MM-dd HH:mm:ss" of milliseconds since the epoch; empty (and logged) outside years 1 to 9999.
QString formatTimestamp(qint64 milliseconds);

// Uptime seconds as "mm:ss" under an hour, "hh:mm:ss" under a day, else the translated
// "<d> days <h> hours <m> mins" form. Absent, empty, negative or non-integer text gives the empty text.
QString formatDuration(const std::optional<QString> &seconds);

// "0" NormalMode (PowerMode(level) on a Q905 board), "1" HighPerformanceMode, "2" PowerMode(level);
// any other value as it is. The names are shown untranslated.
QString parseWorkMode(const std::optional<QString> &workmode, const std::optional<QString> &cpu,
                      const std::optional<QString> &worklevel);

// A stored temperature field (Celsius; may hold several readings separated by single spaces) for display in the
// unit of the "tempUnitKey" setting, which the caller reads and passes in: absent or 1 Celsius (the text as it
// is), 2 Fahrenheit (every reading converted). Any other unit, or an absent or empty field in Fahrenheit, gives
// the empty text.
QString parseTemp(const std::optional<QString> &field, std::optional<qint64> tempUnit);

} // namespace HiUtils
