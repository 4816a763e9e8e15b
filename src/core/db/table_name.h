#pragma once

#include <QLatin1String>

// Names of the tables in machine_log_table.db.
namespace TableName {
inline constexpr QLatin1String machineLog{"tb_machine_log"};
inline constexpr QLatin1String scanIp{"tb_ip_parse"};
inline constexpr QLatin1String loginCredentials{"tb_login_credentials"};
} // namespace TableName
