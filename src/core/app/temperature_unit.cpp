/*
 * Reads the unit setting without letting an unreadable stored value escape as an exception.
 */
#include "temperature_unit.h"

#include "app_settings.h"
#include "logger.h"

#include <exception>

namespace TemperatureUnit {

std::optional<qint64> stored() {
    try {
        return AppSettings::tempUnit.stored();
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("读取温度单位出现异常: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

QString label(std::optional<qint64> unit) {
    // Any stored value other than 1, such as 2 or 5, gives Fahrenheit.
    return !unit || *unit == 1 ? QStringLiteral(" °C ") : QStringLiteral(" °F ");
}

} // namespace TemperatureUnit
