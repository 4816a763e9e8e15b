/*
 * Holds what one settings command needs to run and report. A Session ties the console port and the
 * parsed arguments to a PcSettingController whose services are the console alone. It records the
 * alert count at start so that status() counts only failures raised during the command, and keeps
 * the command's usage section for badUsage(). chooseFarm applies --farm to the controller, and
 * readSecret takes a password line from standard input.
 */
#include "cli_setting_support.h"

#include "app/control_text.h"
#include "cli_command_table.h"
#include "port/home_services.h"

#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace CliSettingSupport {

Session::Session(const CliContext &context, const CliCommand &command)
    : m_ui(context.ui), m_args(context.args), m_usage(context.table.sectionUsage(command)),
      m_alertsAtStart(context.ui.alertCount()),
      m_controller(PcSettingController::Services{HomeServices::registered(&context.ui), nullptr, nullptr, nullptr}) {
    m_controller.onInit();
}

int Session::status(bool ok) const {
    // Example: 3 alerts at start and 4 now gives 1 even when ok is true, while alerts raised
    // before the session never count.
    return ok && m_ui.alertCount() == m_alertsAtStart ? 0 : 1;
}

int Session::badUsage() const {
    std::fprintf(stderr, "%s", qPrintable(m_usage));
    return 2;
}

bool chooseFarm(PcSettingController &controller, const CliArguments &args) {
    const std::optional<QString> farm = args.value(QStringLiteral("farm"));
    // No --farm leaves the controller's current farm as it is.
    if (!farm)
        return true;
    for (const Place &place : controller.farms().placeList()) {
        // Ids are compared exactly, and the first match wins.
        if (place.id == *farm) {
            controller.switchTmpPlace(place.id);
            return true;
        }
    }
    std::fprintf(stderr, "No farm with id \"%s\" (see: rigwell-cli farm list)\n",
                 qPrintable(ControlText::escaped(*farm)));
    return false;
}

QString readSecret() {
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "Password: ");
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops input typed before the prompt, so only the line typed after it is
        // read.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // With echo off the person's Enter printed nothing, so this newline ends the prompt line.
        std::fprintf(stderr, "\n");
    }
    return line;
}

} // namespace CliSettingSupport
