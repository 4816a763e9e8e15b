#include "temperature_unit.h"

#include "hi_cache.h"
#include "hi_cache_keys.h"
#include "logger.h"

#include <exception>

namespace TemperatureUnit {

std::optional<qint64> stored() {
    try {
        return HiCache::getInstance()->getInt(QString::fromLatin1(CacheKey::tempUnitKey));
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("读取温度单位出现异常: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

QString label(std::optional<qint64> unit) {
    return !unit || *unit == 1 ? QStringLiteral(" °C ") : QStringLiteral(" °F ");
}

} // namespace TemperatureUnit
