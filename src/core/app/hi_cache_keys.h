#pragma once

// Every key of the per-user settings store. The texts are fixed: nothing is ever appended to them.
namespace CacheKey {

inline constexpr char settingKey[] = "setting_key_";                 // JSON of the settings document (farms, segments)
inline constexpr char poolSettingKey[] = "poolSettingKey";           // JSON array of pool profiles
inline constexpr char triggerSettingKey[] = "triggerSettingKey";     // JSON array of alert triggers
inline constexpr char scheduleSettingKey[] = "scheduleSettingKey";   // JSON array of sleep/wake schedules
inline constexpr char autoScanIntervalKey[] = "autoScanIntervalKey"; // integer, minutes
inline constexpr char threadCountIntervalKey[] = "threadCountIntervalKey"; // integer, worker count
inline constexpr char inFlightAddressesKey[] = "inFlightAddressesKey";     // integer, addresses a scan asks at once
inline constexpr char threadDelayIntervalKey[] = "threadDelayIntervalKey"; // decimal text of seconds
inline constexpr char enableLoopKey[] = "enableLoopKey";                   // boolean, auto-scan loop
inline constexpr char tempUnitKey[] = "tempUnitKey";                       // integer, 1 Celsius, 2 Fahrenheit
inline constexpr char i18nKey[] = "i18n_key_";                             // language code "zh" or "en"
inline constexpr char columnOrderKey[] = "columnOrderKey";                 // list of texts, machine table column order
inline constexpr char customColumnKey[] = "customColumnKey";               // JSON of the column layout record
// The miners' factory web login, used when no login credentials are stored; the password is sealed.
inline constexpr char defaultLoginUserKey[] = "defaultLoginUserKey";
inline constexpr char defaultLoginPasswordKey[] = "defaultLoginPasswordKey";
// The window's start-up connectivity probe: the address it fetches, and whether it fetches it at all.
inline constexpr char startupProbeUrlKey[] = "startupProbeUrlKey";
inline constexpr char startupProbeKey[] = "startupProbeKey";

} // namespace CacheKey
