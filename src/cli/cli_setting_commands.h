#pragma once

#include "cli_command.h"

// The settings commands of rigwell-cli: pool profiles, alert triggers, sleep/wake schedules, login credentials and
// the General settings, run by the settings screen's controller so that both keep the same rules and messages.
// Exit status: 0 done; 1 refused or not stored (the reason on standard error); 2 bad usage.

// pool list|add|delete: the pool profiles (`pool ID` puts one on machines: a batch command).
class PoolProfileCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("pool"); }
    QString summary() const override { return QStringLiteral("list, add and delete pool profiles"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    QStringList positionals() const override { return {QStringLiteral("list|add|delete"), QStringLiteral("NAME|ID")}; }
    bool takes(const CliArguments &args) const override;
    int run(const CliContext &context) override;
};

// trigger list|add|enable|disable|delete: a farm's alert triggers.
class TriggerCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("trigger"); }
    QString summary() const override { return QStringLiteral("list, add, switch and delete alert triggers"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    QStringList positionals() const override { return {QStringLiteral("ACTION"), QStringLiteral("pool|temp|ID")}; }
    int run(const CliContext &context) override;
};

// schedule list|add|enable|disable|delete: a farm's sleep/wake schedules.
class ScheduleCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("schedule"); }
    QString summary() const override { return QStringLiteral("list, add, switch and delete sleep/wake schedules"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    QStringList positionals() const override { return {QStringLiteral("ACTION"), QStringLiteral("ID")}; }
    int run(const CliContext &context) override;
};

// credentials list|set|delete: the miners' web logins by machine type.
class CredentialsCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("credentials"); }
    QString summary() const override { return QStringLiteral("list, store and delete the miners' web logins"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    QStringList positionals() const override { return {QStringLiteral("list|set|delete"), QStringLiteral("TYPE")}; }
    int run(const CliContext &context) override;
};

// config get|set: the General settings.
class ConfigCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("config"); }
    QString summary() const override { return QStringLiteral("print or change the general settings"); }
    QString usage() const override;
    QStringList positionals() const override {
        return {QStringLiteral("get|set"), QStringLiteral("KEY"), QStringLiteral("VALUE")};
    }
    int run(const CliContext &context) override;
};
