/*
 * Builds the ordered table of every rigwell-cli command, grouped into sections. Each section's
 * heading, its commands' usage lines and its closing text form the help text. The table owns each
 * command through unique_ptr. find matches a name and lets each same-named candidate accept or
 * decline the parsed arguments. run then calls the command with a CliContext that points back to
 * this table, so a command can print its own section's usage.
 */
#include "cli_command_table.h"

#include "cli_batch_commands.h"
#include "cli_daemon_command.h"
#include "cli_export_command.h"
#include "cli_farm_commands.h"
#include "cli_list_command.h"
#include "cli_missing_command.h"
#include "cli_monitor_command.h"
#include "cli_output.h"
#include "cli_scan_command.h"
#include "cli_setting_commands.h"

namespace {

// A fold expression moves each unique_ptr into one vector in argument order; an initializer list
// would not work, because its elements are const and a unique_ptr cannot be moved out of them.
template <typename... Commands> std::vector<std::unique_ptr<CliCommand>> commands(std::unique_ptr<Commands>... each) {
    std::vector<std::unique_ptr<CliCommand>> list;
    (list.push_back(std::move(each)), ...);
    return list;
}

// Builds an ActionButtonCommand from four Latin-1 literals: the command word, the code it is
// given, its one-line summary and its usage line.
std::unique_ptr<ActionButtonCommand> button(const char *name, const char *code, const char *summary,
                                            const char *usage) {
    return std::make_unique<ActionButtonCommand>(QString::fromLatin1(name), QString::fromLatin1(code),
                                                 QString::fromLatin1(summary), QString::fromLatin1(usage));
}

} // namespace

// The order of the sections, and of the commands within them, is both the order of the help text
// and the order find searches; an earlier command of a name wins over a later one that would also
// take the same arguments.
CliCommandTable::CliCommandTable() {
    m_sections.push_back(
        {QStringLiteral("Usage: rigwell-cli COMMAND [ARGS]\n"
                        "\n"
                        "Works on the same settings and machine database as the desktop program.\n"
                        "\n"
                        "Commands:\n"),
         commands(std::make_unique<ScanCommand>(), std::make_unique<MissingCommand>(), std::make_unique<ListCommand>(),
                  std::make_unique<FarmCommand>(), std::make_unique<SegmentCommand>()),
         QString()});
    // The closing text of this section explains the shared selection options, --yes, --json, the
    // per-machine output and the exit statuses once, after the usage lines of all the batch
    // commands.
    m_sections.push_back(
        {QStringLiteral("\n"
                        "Batch commands (on the machines chosen with exactly one of the selection options):\n"),
         commands(std::make_unique<LedCommand>(),
                  button("reboot", "3", "reboot the machines", "  reboot                       reboot\n"),
                  button("dhcp", "8", "switch the machines to DHCP addressing",
                         "  dhcp                         switch to DHCP addressing (the machines reboot)\n"),
                  button("static", "10", "keep the machines' present addresses as static ones",
                         "  static                       keep the present address as a static one (the machines "
                         "reboot)\n"),
                  button("sleep", "11", "put the machines to sleep",
                         "  sleep                        put the machines to sleep\n"),
                  button("wake", "13", "wake the machines", "  wake                         wake the machines\n"),
                  std::make_unique<FreeCommand>(), std::make_unique<PoolChangeCommand>(),
                  std::make_unique<ModeCommand>(), std::make_unique<UpgradeCommand>(),
                  std::make_unique<ExportCommand>(), std::make_unique<MonitorCommand>()),
         QStringLiteral(
             "\n"
             "Selection options:\n"
             "  --ip A,B,...                 these exact addresses\n"
             "  --search TEXT                as the table's search: part of an address, or exact addresses A,B\n"
             "  --all                        every machine of the current farm\n"
             "Other options:\n"
             "  --yes                        answer yes to the confirmations (needed when input is not a terminal)\n"
             "  --json                       print one JSON array at the end: [{\"ip\", \"ok\", \"skipped\", "
             "\"status\",\n"
             "                               \"reply\", \"reason\"}]\n"
             "\n"
             "Batch commands print one line per machine: address, then ok and its reply, failed and why (no reply,\n"
             "or the miner's refusal in its words), or skipped and why (its kind has no such command); then a\n"
             "summary. A machine whose command was refused gets none of the commands after it (no reboot).\n"
             "Reboot, sleep, wake, DHCP and static of more than one machine ask first (--yes answers).\n"
             "Exit status: 0 all succeeded or were skipped, 1 a machine failed or nothing was sent, 2 bad usage.\n")});
    // The daemon has a section of its own with an empty heading and closing, so its usage lines
    // follow the batch text directly.
    m_sections.push_back({QString(), commands(std::make_unique<DaemonCommand>()), QString()});
    m_sections.push_back(
        {QStringLiteral("\n"
                        "Settings (the same rules and messages as the settings screen; passwords are read from "
                        "standard input,\n"
                        "one line, never from the command line):\n"),
         commands(std::make_unique<PoolProfileCommand>(), std::make_unique<TriggerCommand>(),
                  std::make_unique<ScheduleCommand>(), std::make_unique<CredentialsCommand>(),
                  std::make_unique<ConfigCommand>()),
         QString()});
}

CliCommandTable::~CliCommandTable() = default;

CliCommand *CliCommandTable::find(const QString &name, const QStringList &arguments,
                                  std::unique_ptr<CliArguments> *parsed) const {
    for (const Section &section : m_sections) {
        for (const std::unique_ptr<CliCommand> &command : section.commands) {
            if (command->name() != name)
                continue;
            // The arguments are parsed again against each candidate's own options, since commands
            // of the same name may declare different ones; only the parse that is accepted is
            // moved out to the caller.
            auto read = std::make_unique<CliArguments>(arguments, command->options());
            // A candidate that declines is skipped and the search goes on down the table; if none
            // takes the arguments, the result is null and parsed is left untouched.
            if (!command->takes(*read))
                continue;
            *parsed = std::move(read);
            return command.get();
        }
    }
    return nullptr;
}

int CliCommandTable::run(CliCommand &command, const CliArguments &arguments, ConsoleUiPort &ui) const {
    // While refuseUnknownOptions is false, unknown options reach the command, which may ignore
    // them; when it is true, the first unknown option ends the run as a usage error naming it.
    if (refuseUnknownOptions && !arguments.unknownOptions().isEmpty())
        return CliOutput::usageError(command.name(),
                                     QStringLiteral("unknown option ") + arguments.unknownOptions().first());
    return command.run(CliContext{ui, arguments, *this});
}

// A section's text is its heading, then each command's usage in table order, then its closing; an
// empty heading or closing adds nothing.
QString CliCommandTable::text(const Section &section) const {
    QString text = section.heading;
    for (const std::unique_ptr<CliCommand> &command : section.commands)
        text += command->usage();
    return text + section.closing;
}

QString CliCommandTable::usage() const {
    QString usage;
    for (const Section &section : m_sections)
        usage += text(section);
    return usage;
}

QString CliCommandTable::sectionUsage(const CliCommand &command) const {
    for (const Section &section : m_sections)
        for (const std::unique_ptr<CliCommand> &member : section.commands)
            if (member.get() == &command)
                return text(section);
    // A command that this table does not own gets the whole help text instead.
    return usage();
}
