#pragma once

#include <QLatin1String>

// Names of the tables in machine_log_table.db.
namespace TableName {
inline constexpr QLatin1String machineLog{"tb_machine_log"};
inline constexpr QLatin1String scanIp{"tb_ip_parse"};
inline constexpr QLatin1String loginCredentials{"tb_login_credentials"};
inline constexpr QLatin1String scanAddressState{"tb_scan_address_state"}; // what each address answered last scan
inline constexpr QLatin1String scanMissing{"tb_scan_missing"};            // machines the last scan did not hear
inline constexpr QLatin1String scanPrevious{"tb_scan_previous"};          // the farm's machines when its scan began
} // namespace TableName
