#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class ConsoleUiPort;

// The settings commands of rigwell-cli: pool profiles, alert triggers, sleep/wake schedules, login credentials and
// the General settings, run by the settings screen's controller so that both keep the same rules and messages.
namespace CliSettingCommands {

// The exit status of `command` run with `args`; absent when `command` is not a settings command.
// 0: done; 1: refused or not stored (the reason on standard error); 2: bad usage.
std::optional<int> run(ConsoleUiPort &ui, const QString &command, const QStringList &args);
// The lines of the usage text that describe them.
QString usage();

// Each command on its own (what follows its name).
int pool(ConsoleUiPort &ui, const QStringList &args);
int trigger(ConsoleUiPort &ui, const QStringList &args);
int schedule(ConsoleUiPort &ui, const QStringList &args);
int credentials(ConsoleUiPort &ui, const QStringList &args);
int config(ConsoleUiPort &ui, const QStringList &args);

} // namespace CliSettingCommands
