/*
 * Turns raw miner values into display text: temperatures between units, epoch milliseconds into
 * local time, uptime seconds into a clock or a translated day form, and work-mode codes into mode
 * names. Each function returns the empty text and writes a log line when its input cannot be
 * converted. parseTemp converts every reading through celsiusToFahrenheit.
 */
#include "hi_utils_conversions.h"

#include "logger.h"
#include "translation_library.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <cmath>
#include <exception>

namespace {

constexpr qint64 celsiusUnit = 1;
constexpr qint64 fahrenheitUnit = 2;

// The number in a temperature text, or absent when the text is not a finite number.
std::optional<double> parseNumber(const QString &text) {
    // Trimming first lets " 30 " parse. The finiteness test keeps infinities and NaN out of the
    // converted output.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Zero-pads to at least two digits, so 5 gives "05"; a longer value such as 123 is kept whole.
QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace HiUtils {

QString celsiusToFahrenheit(const QString &text) {
    if (text.isEmpty())
        return QString();
    const auto celsius = parseNumber(text);
    if (!celsius) {
        Logger::log(QStringLiteral("[celsiusToFahrenheit]出现异常 - 无法解析温度: ") + text);
        return QString();
    }
    // Example: "-40" gives -40 * 9 / 5 + 32 = -40, shown as "-40.00".
    return QString::number(*celsius * 9 / 5 + 32, 'f', 2);
}

QString fahrenheitToCelsius(const QString &text) {
    if (text.isEmpty())
        return QString();
    const auto fahrenheit = parseNumber(text);
    if (!fahrenheit) {
        Logger::log(QStringLiteral("[fahrenheitToCelsius]出现异常 - 无法解析温度: ") + text);
        return QString();
    }
    // Example: "98.6" gives (98.6 - 32) * 5 / 9 = 37, shown as "37.00".
    return QString::number((*fahrenheit - 32) * 5 / 9, 'f', 2);
}

QString formatTimestamp(qint64 milliseconds) {
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime();
    // A year the four-digit pattern cannot show is no scan time.
    if (!time.isValid() || time.date().year() < 1 || time.date().year() > 9999) {
        Logger::log(QStringLiteral("[formatTimestamp]出现异常 - 时间超出范围: ") + QString::number(milliseconds));
        return QString();
    }
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString formatDuration(const std::optional<QString> &seconds) {
    bool ok = false;
    // An absent value leaves ok false, so it takes the same logged empty-text path as unparsable
    // text.
    const qint64 s = seconds ? seconds->trimmed().toLongLong(&ok) : 0;
    // A negative uptime is not a duration: showing it would print a made-up time.
    if (!ok || s < 0) {
        Logger::log(QStringLiteral("[formatDuration]出现异常 - 无法解析运行时长: ") +
                    (seconds ? *seconds : QStringLiteral("null")));
        return QString();
    }
    // hours is the total number of hours, not the hours within the day. The clock forms run only
    // when days is 0, so there it stays below 24, and the day form takes hours % 24. Example:
    // 90061 s gives days 1, hours 25, minutes 1 and rest 1, shown as 1 day, 1 hour, 1 minute.
    const qint64 days = s / 86400;
    const qint64 hours = s / 3600;
    const qint64 minutes = (s / 60) % 60;
    const qint64 rest = s % 60;
    // Example: 125 s gives "02:05". 3725 s has hours 1, so it skips this branch and gives
    // "01:02:05".
    if (days == 0 && hours == 0)
        return twoDigits(minutes) + QLatin1Char(':') + twoDigits(rest);
    if (days == 0)
        return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(rest);
    // The day form drops the seconds. Each number is passed to Translate::text under its own
    // placeholder name.
    return QStringList{Translate::text(QStringLiteral("天"), {{QStringLiteral("days"), days}}),
                       Translate::text(QStringLiteral("小时"), {{QStringLiteral("hours"), hours % 24}}),
                       Translate::text(QStringLiteral("分钟"), {{QStringLiteral("minutes"), minutes}})}
        .join(QLatin1Char(' '));
}

QString parseWorkMode(const std::optional<QString> &workmode, const std::optional<QString> &cpu,
                      const std::optional<QString> &worklevel) {
    // Built before the mode is checked because both "0" and "2" may return it; an absent level
    // gives "PowerMode()".
    const QString powerMode = QStringLiteral("PowerMode(") + worklevel.value_or(QString()) + QLatin1Char(')');
    const QString mode = workmode.value_or(QString());
    if (mode == QLatin1String("0"))
        return cpu && cpu->contains(QLatin1String("Q905")) ? powerMode : QStringLiteral("NormalMode");
    if (mode == QLatin1String("1"))
        return QStringLiteral("HighPerformanceMode");
    if (mode == QLatin1String("2"))
        return powerMode;
    // An unknown code, including the empty text that an absent mode becomes, is passed through
    // unchanged.
    return mode;
}

QString parseTemp(const std::optional<QString> &field, std::optional<qint64> tempUnit) {
    try {
        // An absent unit counts as Celsius, the unit the field is stored in, so the text is
        // returned untouched.
        if (!tempUnit || *tempUnit == celsiusUnit)
            return field.value_or(QString());
        if (*tempUnit == fahrenheitUnit && field && !field->isEmpty()) {
            // Splitting on single spaces keeps every reading's position. A double space yields an
            // empty reading, which stays empty after conversion. Example: "30 40" gives "86.00
            // 104.00".
            QStringList readings = field->split(QLatin1Char(' '));
            for (QString &reading : readings)
                reading = celsiusToFahrenheit(reading);
            return readings.join(QLatin1Char(' '));
        }
        return QString();
    } catch (const std::exception &e) {
        Logger::log(QStringLiteral("解析温度出现异常: ") + QString::fromUtf8(e.what()));
        return QString();
    }
}

} // namespace HiUtils
