#pragma once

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
    explicit Session(ConsoleUiPort &ui);
    PcSettingController &controller() { return m_controller; }
    // 0 when `ok` and nothing was refused or failed since the session began, else 1.
    int status(bool ok = true) const;

private:
    ConsoleUiPort &m_ui;
    int m_alertsAtStart;
    PcSettingController m_controller;
};

// The value after `--name`, or absent.
std::optional<QString> option(const QStringList &args, const QString &name);
// One line of output with control characters escaped.
void out(const QString &line);
// The message of a translation key on standard error (with "@name" values); returns 1.
int fail(const QString &messageKey, const QString &subject = {});
// The usage of the settings commands on standard error; returns 2.
int badUsage();
// Makes the farm of --farm the controller's chosen farm; false (after saying so) when there is no such farm.
bool chooseFarm(PcSettingController &controller, const QStringList &args);
// A secret read from one line of standard input, never from the command line (it would show in `ps`); on a
// terminal it is asked for without echo.
QString readSecret();

} // namespace CliSettingSupport
