/*
 * Parses a five- or six-field cron text into one bitset per field and finds due times from it.
 * parse() fills each bitset through parseInto(), which runs parseField() on a vector indexed by
 * value and then copies the values into the bitset. next() walks forward from a given time and
 * uses dayMatches() for the day-of-month and weekday rule.
 */
#include "cron_expression.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Sets the values of one field in `bits` (first..last); false with the reason when the text is not valid.
bool parseField(const QString &field, int first, int last, std::vector<bool> &bits, bool *restricted, QString *error) {
    *restricted = field != QLatin1String("*");
    for (const QString &item : field.split(QLatin1Char(','))) {
        bool ok = false;
        if (item == QLatin1String("*")) {
            for (int v = first; v <= last; ++v)
                bits[size_t(v)] = true;
            continue;
        }
        if (item.startsWith(QLatin1String("*/"))) {
            const int step = item.mid(2).toInt(&ok);
            if (!ok || step < 1 || item.mid(2).startsWith(QLatin1Char('+'))) {
                *error = QStringLiteral("bad step \"%1\"").arg(item);
                return false;
            }
            for (int v = first; v <= last; v += step)
                bits[size_t(v)] = true;
            continue;
        }
        const int value = item.toInt(&ok);
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        // The digit pattern refuses signed text such as "+5", which toInt alone would accept.
        if (!ok || !digits.match(item).hasMatch() || value < first || value > last) {
            *error = QStringLiteral("\"%1\" is not a number from %2 to %3").arg(item).arg(first).arg(last);
            return false;
        }
        bits[size_t(value)] = true;
    }
    return true;
}

template <size_t N>
bool parseInto(const QString &field, int first, int last, std::bitset<N> &out, bool *restricted, QString *error) {
    // The vector is sized last + 1 so values index it directly.
    std::vector<bool> bits(size_t(last) + 1, false);
    if (!parseField(field, first, last, bits, restricted, error))
        return false;
    for (int v = first; v <= last; ++v)
        if (bits[size_t(v)])
            out.set(size_t(v % int(N)));
    return true;
}

} // namespace

std::optional<CronExpression> CronExpression::parse(const QString &text, QString *error) {
    QString reason;
    if (!error)
        error = &reason;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList fields = text.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (fields.size() != 5 && fields.size() != 6) {
        *error = QStringLiteral("a cron expression has 5 or 6 fields, not %1").arg(fields.size());
        return std::nullopt;
    }
    CronExpression cron;
    cron.m_text = text.trimmed();
    cron.m_hasSeconds = fields.size() == 6;
    const int offset = cron.m_hasSeconds ? 1 : 0;
    bool restricted = false;
    if (cron.m_hasSeconds) {
        if (!parseInto(fields[0], 0, 59, cron.m_seconds, &restricted, error))
            return std::nullopt;
    } else {
        // With five fields only second 0 is due, so matches fall on whole minutes.
        cron.m_seconds.set(0);
    }
    if (!parseInto(fields[offset], 0, 59, cron.m_minutes, &restricted, error) ||
        !parseInto(fields[offset + 1], 0, 23, cron.m_hours, &restricted, error) ||
        !parseInto(fields[offset + 2], 1, 31, cron.m_days, &cron.m_daysRestricted, error) ||
        !parseInto(fields[offset + 3], 1, 12, cron.m_months, &restricted, error) ||
        !parseInto(fields[offset + 4], 0, 7, cron.m_weekdays, &cron.m_weekdaysRestricted, error))
        return std::nullopt;
    return cron;
}

bool CronExpression::dayMatches(const QDate &date) const {
    const bool day = m_days.test(size_t(date.day()));
    // QDate numbers Monday 1 to Sunday 7; the modulo makes Sunday 0 to fit m_weekdays.
    const bool weekday = m_weekdays.test(size_t(date.dayOfWeek() % 7));
    if (m_daysRestricted && m_weekdaysRestricted)
        return day || weekday;
    return day && weekday;
}

QDateTime CronExpression::next(const QDateTime &after) const {
    // Walks the local calendar field by field, jumping over whole months, days, hours and minutes that cannot match.
    QDate date = after.date();
    QTime time = after.time();
    int second = time.second() + 1;
    int minute = time.minute();
    int hour = time.hour();
    const QDate limit = date.addYears(5);
    while (date <= limit) {
        if (!m_months.test(size_t(date.month()))) {
            date = QDate(date.year(), date.month(), 1).addMonths(1);
            hour = minute = second = 0;
            continue;
        }
        if (!dayMatches(date)) {
            date = date.addDays(1);
            hour = minute = second = 0;
            continue;
        }
        while (hour < 24 && !m_hours.test(size_t(hour))) {
            ++hour;
            minute = second = 0;
        }
        if (hour >= 24) {
            date = date.addDays(1);
            hour = minute = second = 0;
            continue;
        }
        while (minute < 60 && !m_minutes.test(size_t(minute))) {
            ++minute;
            second = 0;
        }
        if (minute >= 60) {
            // After a carry the loop goes back to the month and day checks; an hour of 24 is then
            // moved to the next day by the hour check.
            ++hour;
            minute = second = 0;
            continue;
        }
        while (second < 60 && !m_seconds.test(size_t(second)))
            ++second;
        if (second >= 60) {
            ++minute;
            second = 0;
            continue;
        }
        const QDateTime due(date, QTime(hour, minute, second));
        // A time that falls into a daylight-saving gap does not exist that day; look further.
        if (due.isValid() && due > after)
            return due;
        ++second;
    }
    return {};
}
