/*
 * Builds the text commands sent to miners and rewrites them for each kind of machine. The builders
 * check every field with fieldError and throw std::invalid_argument, because the fields are joined
 * with commas and a comma, "|" or line break inside one would shift the fields after it.
 * adaptForMachine passes a generic command list through formFor, which rewrites or drops each
 * command per MachineKind. missingCommandReason gives the message for MachineKind::Antminer lists
 * holding commands that kind lacks, and maskForLog hides the password fields before commands are
 * logged. The HiConstant lists are built once, on first use, as code-to-label tables.
 */
#include "command_vocabulary.h"

#include "app/hi_constant.h"
#include "app/secret_box.h"
#include "miner/hi_constant_commands.h"
#include "model/miner_family.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace {

KeyValueModel entry(const char *code, const QString &value) {
    return {QString::fromLatin1(code), value};
}

// The first failing field throws, so the order of calls decides which message the caller sees.
void requireField(const QString &value, const char *what) {
    if (const std::optional<QString> error = CommandVocabulary::fieldError(value, what))
        throw std::invalid_argument(error->toStdString());
}

// The set-pool fields after the prefix: user, password, slot, pool address, worker, pool password.
QString antminerAddPool(const QString &fields) {
    // Only the last three parts (pool address, worker, pool password) form the parameter; user,
    // password and slot are dropped. Fields "u,p,0,A,W,X" give parameter "A,W,X"; with fewer than
    // three parts all of them are kept.
    const QStringList parts = fields.split(QLatin1Char(','));
    const QString parameter = parts.mid(std::max<qsizetype>(0, parts.size() - 3)).join(QLatin1Char(','));
    const QJsonObject object{{QStringLiteral("command"), QStringLiteral("addpool")},
                             {QStringLiteral("parameter"), parameter}};
    // Indented output; maskForLog parses it back as JSON, so its layout does not matter there.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// The static prefix is matched anywhere in a command, not only at its start.
bool changesAddress(const QStringList &commands) {
    for (const QString &command : commands)
        if (command == MinerCommand::dhcp || command.contains(MinerCommand::staticIpPrefix))
            return true;
    return false;
}

} // namespace

namespace HiConstant {

// Entries stay in the written order, not code order, so code 4 comes after 9.
const QList<KeyValueModel> &buttonListTxt() {
    static const QList<KeyValueModel> list{
        entry("1", QStringLiteral("开灯")),     entry("2", QStringLiteral("关灯")),
        entry("3", QStringLiteral("重启")),     entry("7", QStringLiteral("更改矿池")),
        entry("9", QStringLiteral("升级")),     entry("4", QStringLiteral("更改IP")),
        entry("8", QStringLiteral("设为DHCP")), entry("10", QStringLiteral("设为STATIC")),
        entry("11", QStringLiteral("睡眠")),    entry("13", QStringLiteral("唤醒")),
        entry("5", QStringLiteral("切换模式")), entry("12", QStringLiteral("日志监控")),
        entry("6", QStringLiteral("发送指令")), entry("14", QStringLiteral("导出")),
    };
    return list;
}

const QList<KeyValueModel> &monitoringCycleListTxt() {
    static const QList<KeyValueModel> list{
        entry("1", QStringLiteral("50")),   entry("2", QStringLiteral("200")),  entry("3", QStringLiteral("500")),
        entry("4", QStringLiteral("1000")), entry("5", QStringLiteral("2000")), entry("6", QStringLiteral("5000")),
    };
    return list;
}

// Keys are power levels, values Q905 work levels: "1" maps to "-1", "11" to "1", and "16" to "16",
// which formFor treats as nothing to send.
const QList<KeyValueModel> &powerLevelMappingListTxt() {
    static const QList<KeyValueModel> list{
        entry("1", QStringLiteral("-1")),  entry("2", QStringLiteral("-2")), entry("3", QStringLiteral("-3")),
        entry("4", QStringLiteral("-4")),  entry("11", QStringLiteral("1")), entry("12", QStringLiteral("2")),
        entry("13", QStringLiteral("3")),  entry("14", QStringLiteral("4")), entry("15", QStringLiteral("5")),
        entry("16", QStringLiteral("16")),
    };
    return list;
}

} // namespace HiConstant

// The family check comes first, so a type of that family is MachineKind::Antminer even when its
// cpu text holds Q905.
MachineKind CommandVocabulary::machineKind(const QString &cpu, const QString &machineType) {
    if (MinerFamilies::familyOf(machineType) == MinerFamily::Antminer)
        return MachineKind::Antminer;
    if (cpu.contains(QLatin1String("Q905")))
        return MachineKind::Q905;
    return MachineKind::Ordinary;
}

// A missing cpu or type counts as empty text.
MachineKind CommandVocabulary::machineKind(const ScanIpModel &item) {
    return machineKind(item.cpu.value_or(QString()), item.machineType.value_or(QString()));
}

QString CommandVocabulary::staticIp(const QString &ip, const QString &mask, const QString &gateway) {
    requireField(ip, "the address");
    requireField(mask, "the mask");
    requireField(gateway, "the gateway");
    return MinerCommand::staticIpPrefix + ip + QLatin1Char(',') + mask + QLatin1Char(',') + gateway;
}

QString CommandVocabulary::dns(const QString &dns1, const QString &dns2) {
    requireField(dns1, "DNS server 1");
    requireField(dns2, "DNS server 2");
    return MinerCommand::dnsPrefix + dns1 + QLatin1Char(',') + dns2;
}

// NUL is rejected too, though the message does not name it; an empty value passes.
std::optional<QString> CommandVocabulary::fieldError(const QString &value, const char *what) {
    for (QChar c : value) {
        if (c == QLatin1Char(',') || c == QLatin1Char('|') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
            c == QChar(u'\0'))
            return QLatin1String(what) + QStringLiteral(" must not contain a comma, a \"|\" or a line break");
    }
    return std::nullopt;
}

// Returns the first error found; an empty URL list checks only the worker and pool password.
std::optional<QString> CommandVocabulary::poolProfileError(const QStringList &poolUrls, const QString &worker,
                                                           const QString &poolPassword) {
    // In the order setPool checks them, so the message is the one a send of the profile would give.
    for (const QString &url : poolUrls)
        if (const std::optional<QString> error = fieldError(url, "the pool address"))
            return error;
    if (const std::optional<QString> error = fieldError(worker, "the worker name"))
        return error;
    return fieldError(poolPassword, "the pool password");
}

QString CommandVocabulary::setPool(const QString &user, const QString &password, int slot, const QString &poolUrl,
                                   const QString &worker, const QString &poolPassword) {
    // The slot is checked before any field, so a bad slot is reported even when a field is bad
    // too.
    if (slot < 0 || slot > 2)
        throw std::invalid_argument("the pool slot must be 0, 1 or 2");
    requireField(user, "the user name");
    requireField(password, "the password");
    requireField(poolUrl, "the pool address");
    requireField(worker, "the worker name");
    requireField(poolPassword, "the pool password");
    // This field order is what antminerAddPool (last three parts) and maskForLog (parts 1 and 5)
    // rely on.
    return MinerCommand::setPoolPrefix +
           QStringList{user, password, QString::number(slot), poolUrl, worker, poolPassword}.join(QLatin1Char(','));
}

QString CommandVocabulary::powerLevelSet(const QString &level) {
    requireField(level, "the power level");
    return MinerCommand::powerLevelPrefix + level;
}

// Any code other than "1", "2" or "3" gives an empty string instead of throwing.
QString CommandVocabulary::workMode(const QString &modeCode) {
    if (modeCode == QLatin1String("1"))
        return MinerCommand::workModeNormal;
    if (modeCode == QLatin1String("2"))
        return MinerCommand::workModeHighPerformance;
    if (modeCode == QLatin1String("3"))
        return MinerCommand::workModePower;
    return {};
}

QString CommandVocabulary::upgradePiece(const QByteArray &header, const QByteArray &payload) {
    // Header and payload are joined before hex encoding, two digits per byte: a 3-byte header and
    // 5-byte payload give 16 hex characters.
    return MinerCommand::upgradePrefix + QString::fromLatin1((header + payload).toHex());
}

// Codes missing from the table (4, 5, 6, 7, 9, 12, 14) give an empty list; code 8 sends dhcp and
// then reboot.
QStringList CommandVocabulary::buttonCommands(const QString &buttonCode) {
    using namespace MinerCommand;
    static const QHash<QString, QStringList> lists{
        {QStringLiteral("1"), {ledOn}},
        {QStringLiteral("2"), {ledOff}},
        {QStringLiteral("3"), {reboot}},
        {QStringLiteral("8"), {dhcp, reboot}},
        {QStringLiteral("10"), {staticIpTemplate, reboot}},
        {QStringLiteral("11"), {softoff}},
        {QStringLiteral("13"), {reboot}},
    };
    return lists.value(buttonCode);
}

QString CommandVocabulary::ledQuery(MachineKind kind) {
    return kind == MachineKind::Q905 ? QString(MinerCommand::ledQueryQ905) : QString(MinerCommand::ledQueryOrdinary);
}

// A level with no mapping falls back to "0"; "7" gives "0".
QString CommandVocabulary::q905WorkLevel(const QString &level) {
    const QString mapped = HiConstant::valueOfKey(HiConstant::powerLevelMappingListTxt(), level);
    return mapped.isEmpty() ? QStringLiteral("0") : mapped;
}

// nullopt means the command has no form for that kind and is left out; a command matching no rule
// here passes unchanged.
std::optional<QString> CommandVocabulary::formFor(const QString &command, MachineKind kind, qint64 nowSeconds) {
    using namespace MinerCommand;
    if (command == reboot)
        return kind == MachineKind::Antminer ? QString(antminerRestart) : command;
    if (command == softoff)
        return kind == MachineKind::Q905 ? command + QStringLiteral(",1:") + QString::number(nowSeconds) : command;
    if (command.startsWith(setPoolPrefix)) {
        const QString fields = command.mid(setPoolPrefix.size());
        if (kind == MachineKind::Q905)
            return q905SetPoolPrefix + fields;
        if (kind == MachineKind::Antminer) {
            // addpool adds a pool: an empty slot is no pool to add, and the unit refuses it.
            const QStringList parts = fields.split(QLatin1Char(','));
            if (parts.size() >= 4 && parts[3].isEmpty())
                return std::nullopt;
            return antminerAddPool(fields);
        }
        return command;
    }
    // So on MachineKind::Q905 only workModePower survives, rewritten to q905WorkModePower.
    if (command == workModeNormal || command == workModeHighPerformance)
        return kind == MachineKind::Q905 ? std::nullopt : std::optional<QString>(command);
    if (command == workModePower)
        return kind == MachineKind::Q905 ? QString(q905WorkModePower) : command;
    // Other kinds keep the power level command unchanged. On MachineKind::Q905 level "1" becomes
    // the work level prefix plus "-1", while level "16" maps to "16" and is dropped.
    if (command.startsWith(powerLevelPrefix) && kind == MachineKind::Q905) {
        const QString workLevel = q905WorkLevel(command.mid(powerLevelPrefix.size()));
        if (workLevel == QLatin1String("16"))
            return std::nullopt;
        return q905WorkLevelPrefix + workLevel;
    }
    return command;
}

// dropReboot is decided over the whole list first, so every reboot is dropped, even one placed
// before the address change: button 8 on MachineKind::Q905 sends only dhcp. The order of the
// remaining commands is kept.
QStringList CommandVocabulary::adaptForMachine(const QStringList &commands, MachineKind kind, qint64 nowSeconds) {
    // A Q905 board restarts by itself after an address change.
    const bool dropReboot = kind == MachineKind::Q905 && changesAddress(commands);
    QStringList adapted;
    for (const QString &command : commands) {
        if (dropReboot && command == MinerCommand::reboot)
            continue;
        if (std::optional<QString> form = formFor(command, kind, nowSeconds))
            adapted << *form;
    }
    return adapted;
}

// The first offending command decides the message; other kinds never get one.
std::optional<QString> CommandVocabulary::missingCommandReason(const QStringList &commands, MachineKind kind) {
    if (kind != MachineKind::Antminer)
        return std::nullopt;
    for (const QString &command : commands) {
        if (command.startsWith(QLatin1String("ascset|0,led,")))
            return QStringLiteral("蚂蚁矿机没有LED指令, 未发送");
        if (command == MinerCommand::dhcp || command.contains(MinerCommand::staticIpPrefix) ||
            command.contains(MinerCommand::dnsPrefix))
            return QStringLiteral("蚂蚁矿机没有IP设置指令, 未发送");
    }
    return std::nullopt;
}

// An absent reply and an empty one both count as no reply.
bool CommandVocabulary::hasNoReply(const std::optional<QString> &reply) {
    return !reply || reply->isEmpty();
}

bool CommandVocabulary::isFailureResult(const QString &value) {
    return value == CommandResult::noResponse || value == CommandResult::failed;
}

// Plain substring checks: any reply text containing one of these counts as success.
bool CommandVocabulary::isSwitchModeSuccess(const QString &reply) {
    return reply.contains(QLatin1String("success")) || reply.contains(QLatin1String("STATUS=I")) ||
           reply.contains(QLatin1String("STATUS=S"));
}

bool CommandVocabulary::isUpgradePieceFailure(const QString &reply) {
    return reply.contains(QLatin1String("failed"));
}

// Lit means "1" for Ordinary and "170" for MachineKind::Q905; MachineKind::Antminer never counts
// as lit.
bool CommandVocabulary::isLedLit(const QString &ledState, MachineKind kind) {
    switch (kind) {
    case MachineKind::Ordinary:
        return ledState == QLatin1String("1");
    case MachineKind::Q905:
        return ledState == QLatin1String("170");
    case MachineKind::Antminer:
        return false;
    }
    return false;
}

// Both set-pool layouts mask part 1 (password) and part 5 (pool password) after the prefix.
QString CommandVocabulary::maskForLog(const QString &command) {
    for (const QLatin1String prefix : {MinerCommand::setPoolPrefix, MinerCommand::q905SetPoolPrefix}) {
        if (!command.startsWith(prefix))
            continue;
        QStringList fields = command.mid(prefix.size()).split(QLatin1Char(','));
        for (qsizetype passwordField : {1, 5})
            if (passwordField < fields.size())
                fields[passwordField] = SecretBox::mask(fields[passwordField]);
        return prefix + fields.join(QLatin1Char(','));
    }
    // The addpool form masks only the last parameter part, the pool password, and is written back
    // compact, so the logged text differs in whitespace from what was sent; with fewer than three
    // parts it is logged unchanged.
    if (command.contains(QLatin1String("\"addpool\""))) {
        QJsonObject object = QJsonDocument::fromJson(command.toUtf8()).object();
        QStringList parameter = object.value(QLatin1String("parameter")).toString().split(QLatin1Char(','));
        if (parameter.size() >= 3) {
            parameter.last() = SecretBox::mask(parameter.last());
            object.insert(QStringLiteral("parameter"), parameter.join(QLatin1Char(',')));
            return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
        }
    }
    return command;
}

// Masks each command on its own and keeps the list order.
QStringList CommandVocabulary::maskForLog(const QStringList &commands) {
    QStringList masked;
    for (const QString &command : commands)
        masked << maskForLog(command);
    return masked;
}
