#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The comparisons behind the alert codes stored in a record's execType.
namespace AlertConditions {

// Reads a decimal number the way the operator typed it: surrounding blanks ignored, optional sign
// and fraction. Absent for anything else (empty text, two readings, words).
std::optional<double> readNumber(const QString &text);

// "2" when the temperature comparison of the trigger's condition code holds, else the empty text.
// Codes: "1" greater than, "2" less than, "3" equal to, "4" not equal — as their labels read.
// A side that is not a number never raises an alert.
QString evaluateCondition(const QString &code, const QString &left, const QString &right);

// True when every expected text occurs among the actual ones (order and repetitions do not matter).
// Logs "矿池URL篡改：" with the machine's addresses at the first one missing.
bool checkStringsInDefaults(const QStringList &expected, const QStringList &actual);

} // namespace AlertConditions
