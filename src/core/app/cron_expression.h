#pragma once

#include <QDateTime>
#include <QString>
#include <bitset>
#include <optional>

// A cron-style time table in local time. Five fields (minute hour day-of-month month day-of-week) or six with the
// seconds first; each field is "*", "*/n", a number, or a comma-separated list of numbers and "*/n" steps. Weekdays
// run 0 to 7, both 0 and 7 being Sunday. As in cron, when day-of-month and day-of-week are both restricted a day
// that matches either is due.
class CronExpression {
public:
    // Absent, with the reason in `error`, when the text is not such an expression.
    static std::optional<CronExpression> parse(const QString &text, QString *error = nullptr);

    // The first due time strictly after `after` (to the second), or an invalid time when none comes within
    // five years (a day that never exists, such as the 31st of February).
    QDateTime next(const QDateTime &after) const;

    bool hasSeconds() const { return m_hasSeconds; }
    const QString &text() const { return m_text; }

private:
    CronExpression() = default;
    bool dayMatches(const QDate &date) const;

    QString m_text;
    bool m_hasSeconds = false;
    std::bitset<60> m_seconds;
    std::bitset<60> m_minutes;
    std::bitset<24> m_hours;
    std::bitset<32> m_days;    // 1..31
    std::bitset<13> m_months;  // 1..12
    std::bitset<7> m_weekdays; // 0 = Sunday
    bool m_daysRestricted = false;
    bool m_weekdaysRestricted = false;
};
