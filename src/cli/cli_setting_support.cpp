#include "cli_setting_support.h"

#include "app/control_text.h"
#include "app/translation_library.h"
#include "cli_setting_commands.h"
#include "port/home_services.h"

#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace CliSettingSupport {

Session::Session(ConsoleUiPort &ui)
    : m_ui(ui), m_alertsAtStart(ui.alertCount()),
      m_controller(PcSettingController::Services{HomeServices::registered(&ui), nullptr, nullptr, nullptr}) {
    m_controller.onInit();
}

int Session::status(bool ok) const {
    return ok && m_ui.alertCount() == m_alertsAtStart ? 0 : 1;
}

std::optional<QString> option(const QStringList &args, const QString &name) {
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return std::nullopt;
    return args[at + 1];
}

void out(const QString &line) {
    std::printf("%s\n", qPrintable(ControlText::escaped(line)));
}

int fail(const QString &messageKey, const QString &subject) {
    const QString message = Translate::text(messageKey);
    std::fprintf(stderr, "%s\n", qPrintable(subject.isEmpty() ? message : subject + QStringLiteral(": ") + message));
    return 1;
}

int badUsage() {
    std::fprintf(stderr, "%s", qPrintable(CliSettingCommands::usage()));
    return 2;
}

bool chooseFarm(PcSettingController &controller, const QStringList &args) {
    const std::optional<QString> farm = option(args, QStringLiteral("--farm"));
    if (!farm)
        return true;
    for (const Place &place : controller.placeList()) {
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
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fprintf(stderr, "\n");
    }
    return line;
}

} // namespace CliSettingSupport
