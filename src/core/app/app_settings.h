#pragma once

#include "app/hi_cache_keys.h"
#include "app/maker_addresses.h"
#include "app/setting_value.h"
#include "model/scan_settings.h"

// The typed settings of the farm configuration and the machine table: each key once, with its kind and its default.
// Nothing else reads or writes a settings key by its name.
namespace AppSettings {

// JSON of the settings document (farms, the current farm, segments); a first start writes its own document.
inline const SettingValue<QString> settingDocument{CacheKey::settingKey, QString(),
                                                   SettingValue<QString>::OnFirstRead::KeepAbsent};
// JSON arrays of the pool profiles, alert triggers and sleep/wake schedules; absent or empty: none.
inline const SettingValue<QString> poolList{CacheKey::poolSettingKey, QString(),
                                            SettingValue<QString>::OnFirstRead::KeepAbsent};
inline const SettingValue<QString> triggerList{CacheKey::triggerSettingKey, QString(),
                                               SettingValue<QString>::OnFirstRead::KeepAbsent};
inline const SettingValue<QString> scheduleList{CacheKey::scheduleSettingKey, QString(),
                                                SettingValue<QString>::OnFirstRead::KeepAbsent};

inline constexpr int defaultThreadCount = ScanSettings::defaultThreadCount;
inline constexpr int defaultInFlightAddresses = ScanSettings::defaultInFlightAddresses;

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
// The language chosen: "zh" or "en"; absent follows the computer's language.
inline const SettingValue<QString> language{CacheKey::i18nKey, QString(),
                                            SettingValue<QString>::OnFirstRead::KeepAbsent};
// The machine table's column order and its layout record (JSON); absent: the built-in ones.
inline const SettingValue<QStringList> columnOrder{CacheKey::columnOrderKey, QStringList(),
                                                   SettingValue<QStringList>::OnFirstRead::KeepAbsent};
inline const SettingValue<QString> customColumns{CacheKey::customColumnKey, QString(),
                                                 SettingValue<QString>::OnFirstRead::KeepAbsent};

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
