#pragma once

#include "app/hi_cache_keys.h"
#include "app/maker_addresses.h"
#include "app/setting_value.h"

// The typed settings of the farm configuration and the machine table: each key once, with its kind and its default.
namespace AppSettings {

inline constexpr int defaultThreadCount = 30;
inline constexpr int defaultInFlightAddresses = 4096;

// Minutes between automatic re-scans: the first of the offered intervals.
inline const SettingValue<qint64> autoScanInterval{CacheKey::autoScanIntervalKey, 5};
// Parallel scan and command workers.
inline const SettingValue<qint64> threadCount{CacheKey::threadCountIntervalKey, defaultThreadCount};
// Addresses a scan keeps in flight at once, over all its workers.
inline const SettingValue<qint64> inFlightAddresses{CacheKey::inFlightAddressesKey, defaultInFlightAddresses};
// Seconds between a worker's reboot or wake commands, as decimal text.
inline const SettingValue<QString> threadDelay{CacheKey::threadDelayIntervalKey, QStringLiteral("0.2")};
// The auto-scan loop: off, and nothing written until the operator switches it.
inline const SettingValue<bool> enableLoop{CacheKey::enableLoopKey, false, SettingValue<bool>::OnFirstRead::KeepAbsent};
// 1 Celsius, 2 Fahrenheit; the settings screen writes it when it opens, the table reads an absent one as Celsius.
inline const SettingValue<qint64> tempUnit{CacheKey::tempUnitKey, 1};

// The miners' factory web login, used when no login credentials are stored; the password is kept sealed.
inline const SettingValue<QString> defaultLoginUser{CacheKey::defaultLoginUserKey, QStringLiteral("root"),
                                                    SettingValue<QString>::OnFirstRead::KeepAbsent};
inline const SettingValue<QString> defaultLoginPassword{CacheKey::defaultLoginPasswordKey, QStringLiteral("vulk"),
                                                        SettingValue<QString>::OnFirstRead::KeepAbsent};

// The address the window fetches once at start to see whether the network is there: the maker's home page.
inline const SettingValue<QString> startupProbeUrl{CacheKey::startupProbeUrlKey, QString::fromLatin1(orvane_home_url),
                                                   SettingValue<QString>::OnFirstRead::KeepAbsent};
// Whether the window sends that probe at all: on, unless the operator of an isolated farm network switches it off.
// rigwell-cli and its daemon never send it.
inline const SettingValue<bool> startupProbe{CacheKey::startupProbeKey, true,
                                             SettingValue<bool>::OnFirstRead::KeepAbsent};

} // namespace AppSettings
