#pragma once

#include "cli_command.h"

// The batch commands of rigwell-cli: the action buttons, the free command, change pool, switch mode and upgrade on
// the machines chosen with --ip, --search or --all, run by the same controllers as the window.
// Exit status: 0 every machine succeeded or was skipped; 1 a machine failed or nothing was sent; 2 bad usage.

// reboot, dhcp, static, sleep, wake: a button of the action bar, by the command's name.
class ActionButtonCommand : public CliCommand {
public:
    ActionButtonCommand(QString name, QString code, QString summary, QString usage)
        : m_name(std::move(name)), m_code(std::move(code)), m_summary(std::move(summary)), m_usage(std::move(usage)) {}
    QString name() const override { return m_name; }
    QString summary() const override { return m_summary; }
    QString usage() const override { return m_usage; }
    QList<QCommandLineOption> options() const override;
    int run(const CliContext &context) override;

private:
    QString m_name, m_code, m_summary, m_usage;
};

// led on|off: the locating LED.
class LedCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("led"); }
    QString summary() const override { return QStringLiteral("turn the locating LED on or off"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    QStringList positionals() const override { return {QStringLiteral("on|off")}; }
    int run(const CliContext &context) override;
};

// cmd TEXT: a miner API command, every machine's reply printed.
class FreeCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("cmd"); }
    QString summary() const override { return QStringLiteral("send a miner API command and print the replies"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    QStringList positionals() const override { return {QStringLiteral("TEXT")}; }
    int run(const CliContext &context) override;
};

// pool ID: a pool profile into the machines' three pool slots (`pool list|add|delete` are the profiles' own).
class PoolChangeCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("pool"); }
    QString summary() const override { return QStringLiteral("put a pool profile on the machines"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    QStringList positionals() const override { return {QStringLiteral("ID")}; }
    bool takes(const CliArguments &args) const override;
    int run(const CliContext &context) override;
};

// mode 1|2|3: normal, high performance or power with a level.
class ModeCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("mode"); }
    QString summary() const override { return QStringLiteral("switch the machines' working mode"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    QStringList positionals() const override { return {QStringLiteral("1|2|3")}; }
    int run(const CliContext &context) override;
};

// upgrade FILE: a firmware image flashed onto the machines.
class UpgradeCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("upgrade"); }
    QString summary() const override { return QStringLiteral("flash a firmware image"); }
    QString usage() const override;
    QList<QCommandLineOption> options() const override;
    QStringList positionals() const override { return {QStringLiteral("FILE")}; }
    int run(const CliContext &context) override;
};
