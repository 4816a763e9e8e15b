#pragma once

#include "cli_command.h"

#include <memory>
#include <vector>

// Every command of rigwell-cli, in the order of the usage text, in sections with their heading and closing lines.
// main() finds the command here, and the usage text is built from it.
class CliCommandTable {
public:
    // Unknown options: ignored by the commands that ignored them so far, refused by all when this is true.
    static constexpr bool refuseUnknownOptions = false;

    CliCommandTable();
    ~CliCommandTable();

    // The command named `name` that takes `arguments` (read against its options into `parsed`), or null.
    CliCommand *find(const QString &name, const QStringList &arguments, std::unique_ptr<CliArguments> *parsed) const;
    // Runs the command with its arguments: the exit status.
    int run(CliCommand &command, const CliArguments &arguments, ConsoleUiPort &ui) const;
    // `rigwell-cli --help`.
    QString usage() const;
    // The section that holds `command`, heading and closing lines included.
    QString sectionUsage(const CliCommand &command) const;

private:
    struct Section {
        QString heading;
        std::vector<std::unique_ptr<CliCommand>> commands;
        QString closing;
    };
    QString text(const Section &section) const;

    std::vector<Section> m_sections;
};
