#pragma once

#include "model/scan_ip_model.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <optional>

// The three kinds of machine a command can take a different form on.
enum class MachineKind { Ordinary, Q905, Antminer };

// The fixed control command texts sent to a miner's management API.
namespace MinerCommand {
inline constexpr QLatin1String ledOn("ascset|0,led,0-1");
inline constexpr QLatin1String ledOff("ascset|0,led,0-0");
inline constexpr QLatin1String ledQueryOrdinary("ascset|0,led,0-5");
inline constexpr QLatin1String ledQueryQ905("ascset|0,led,0-255");
inline constexpr QLatin1String reboot("ascset|0,reboot,1"); // also the wake command
inline constexpr QLatin1String softoff("ascset|0,softoff");
inline constexpr QLatin1String dhcp("ascset|0,ip,d");
inline constexpr QLatin1String staticIpPrefix("ascset|0,ip,s,");
inline constexpr QLatin1String staticIpTemplate("ascset|0,ip,s,[%ip%],[%mask%],[%gateway%]");
inline constexpr QLatin1String dnsPrefix("ascset|0,dns,");
inline constexpr QLatin1String setPoolPrefix("ascset|0,setpool,");
inline constexpr QLatin1String q905SetPoolPrefix("setpool|");
inline constexpr QLatin1String workModeNormal("ascset|0,workmode,0");
inline constexpr QLatin1String workModeHighPerformance("ascset|0,workmode,1");
inline constexpr QLatin1String workModePower("ascset|0,workmode,2");
inline constexpr QLatin1String q905WorkModePower("ascset|0,workmode,set,0");
inline constexpr QLatin1String powerLevelPrefix("ascset|0,power-level-set,");
inline constexpr QLatin1String q905WorkLevelPrefix("ascset|0,worklevel,set,");
inline constexpr QLatin1String upgradePrefix("ascset|0,upgrade,");
inline constexpr QLatin1String antminerRestart(R"({"command":"restart"})");
} // namespace MinerCommand

// Result values of a machine in a batch; both count as failures.
namespace CommandResult {
inline const QString noResponse = QStringLiteral("未响应");
inline const QString failed = QStringLiteral("失败");
} // namespace CommandResult

// Builds control commands, adapts them to the kind of machine they go to, and judges the replies.
class CommandVocabulary {
public:
    // Antminer when machineType contains "蚂蚁矿机", else Q905 when cpu contains "Q905", else ordinary.
    static MachineKind machineKind(const QString &cpu, const QString &machineType);
    static MachineKind machineKind(const ScanIpModel &item);

    // Builders for the commands that carry values. A value holding a field separator ("," or "|") or a line
    // break would shift the miner's fields, so it is refused with std::invalid_argument (fieldError's text).
    static QString staticIp(const QString &ip, const QString &mask, const QString &gateway);
    static QString dns(const QString &dns1, const QString &dns2);
    // Slot 0, 1 or 2 for the profile's pools 1 to 3; `worker` may hold the "[%work_ip%]" placeholder.
    static QString setPool(const QString &user, const QString &password, int slot, const QString &poolUrl,
                           const QString &worker, const QString &poolPassword);
    static QString powerLevelSet(const QString &level);
    // The rule of those builders for one value: "<what> must not contain …" when it would be refused, else absent.
    static std::optional<QString> fieldError(const QString &value, const char *what);
    // What setPool would refuse of a pool profile (its pool addresses, worker and password), checked when the
    // profile is stored so that a stored profile can always be sent; absent when all can go.
    static std::optional<QString> poolProfileError(const QStringList &poolUrls, const QString &worker,
                                                   const QString &poolPassword);
    static QString workMode(const QString &modeCode); // "1" normal, "2" high performance, "3" power; empty otherwise
    // "ascset|0,upgrade," + header and payload as lower-case hexadecimal.
    static QString upgradePiece(const QByteArray &header, const QByteArray &payload);
    // The command lists of the simple buttons ("1", "2", "3", "8", "10", "11", "13"); empty for other codes.
    static QStringList buttonCommands(const QString &buttonCode);
    static QString ledQuery(MachineKind kind);

    // The work level a Q905 board takes for a typed power level; "0" for a level not in the list.
    static QString q905WorkLevel(const QString &level);
    // The form of one command for a machine kind; absent when the command is not sent to that kind.
    // `nowSeconds` is the clock (seconds since 1970 UTC) that the Q905 sleep command carries.
    static std::optional<QString> formFor(const QString &command, MachineKind kind, qint64 nowSeconds);
    // A batch's command list as one machine receives it: each command in its form, and on a Q905
    // board no reboot when the list also changes the address (DHCP or static).
    static QStringList adaptForMachine(const QStringList &commands, MachineKind kind, qint64 nowSeconds);
    // Why a machine of `kind` gets none of the list: the translation key naming a command its kind does not have
    // (Antminer units answer LED, address and DNS commands with "Invalid command"). Absent when it has them all.
    // Such a machine is skipped whole: it must not get the reboot that follows an address change it refused.
    static std::optional<QString> missingCommandReason(const QStringList &commands, MachineKind kind);

    // No reply: the transport returned nothing or an empty text.
    static bool hasNoReply(const std::optional<QString> &reply);
    // "未响应" and "失败" are failures; every other result value is a success.
    static bool isFailureResult(const QString &value);
    static bool isSwitchModeSuccess(const QString &reply);
    // The reply to the last upgrade piece reports a failure.
    static bool isUpgradePieceFailure(const QString &reply);
    // The LED state of an LED query reply (ParseMachineLogUtils::parseLedStatus) means lit.
    static bool isLedLit(const QString &ledState, MachineKind kind);

    // The command as a log line may show it: the passwords of a set-pool command as asterisks.
    static QString maskForLog(const QString &command);
    static QStringList maskForLog(const QStringList &commands);
};
