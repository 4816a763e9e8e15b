#pragma once

#include "cli_command.h"
#include "console_ui_port.h"
#include "controller/pc_setting_controller.h"

#include <QString>
#include <QStringList>
#include <optional>

// What the settings commands share: the controller on the console, options, messages and the exit status.
namespace CliSettingSupport {

// The settings screen's controller with the console as its person, no window and no machine table.
class Session {
public:
    // `command`'s section of the usage is what a bad use of it prints.
    Session(const CliContext &context, const CliCommand &command);
    PcSettingController &controller() { return m_controller; }
    const CliArguments &args() const { return m_args; }
    // 0 when `ok` and nothing was refused or failed since the session began, else 1.
    int status(bool ok = true) const;
    // The usage of the settings commands on standard error; returns 2.
    int badUsage() const;

private:
    ConsoleUiPort &m_ui;
    const CliArguments &m_args;
    QString m_usage;
    int m_alertsAtStart;
    PcSettingController m_controller;
};

// The value of the option `name` (without dashes), or absent.
inline std::optional<QString> option(const CliArguments &args, const QString &name) {
    return args.value(name);
}
// Makes the farm of --farm the controller's chosen farm; false (after saying so) when there is no such farm.
bool chooseFarm(PcSettingController &controller, const CliArguments &args);
// A secret read from one line of standard input, never from the command line (it would show in `ps`); on a
// terminal it is asked for without echo.
QString readSecret();

} // namespace CliSettingSupport
