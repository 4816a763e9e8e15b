/*
 * Turns the --ip, --search and --all options into one selection and resolves it against the
 * current farm through MachinePages, using the table's search text. fromOptions checks the options
 * and normalizes their values. machines gathers the whole result and, for addresses, checks that
 * every one was found. forEachSelectedPage streams pages for a search or all, but resolves
 * addresses completely first, so an unknown address stops everything before take is called.
 */
#include "cli_selection.h"

#include "cli_command.h"
#include "controller/machine_pages.h"

QList<QCommandLineOption> CliSelection::options() {
    return {cliValue(QStringLiteral("ip"), QStringLiteral("A,B,...")),
            cliValue(QStringLiteral("search"), QStringLiteral("TEXT")), cliFlag(QStringLiteral("all"))};
}

std::optional<CliSelection> CliSelection::fromArguments(const CliArguments &args, QString *error) {
    return fromOptions(args.value(QStringLiteral("ip")), args.value(QStringLiteral("search")),
                       args.has(QStringLiteral("all")), error);
}

std::optional<CliSelection> CliSelection::fromOptions(const std::optional<QString> &ips,
                                                      const std::optional<QString> &search, bool all, QString *error) {
    // Each present option adds one. For example, --ip with --all gives 2 and the "only one"
    // message; no option gives 0 and the "Choose" message.
    const int given = int(ips.has_value()) + int(search.has_value()) + int(all);
    if (given != 1) {
        *error = given == 0 ? QStringLiteral("Choose the machines with --ip A,B,..., --search TEXT or --all")
                            : QStringLiteral("Use only one of --ip, --search and --all");
        return std::nullopt;
    }
    if (all)
        return CliSelection(Kind::All, {});
    if (search) {
        // An empty search would match every machine: that takes --all, said on purpose.
        if (search->trimmed().isEmpty()) {
            *error = QStringLiteral("--search needs a text (use --all for every machine)");
            return std::nullopt;
        }
        return CliSelection(Kind::Search, {*search});
    }
    QStringList addresses;
    // Pieces are trimmed, and empty or repeated ones are dropped. For example, "a, b,,a" gives [a,
    // b].
    for (const QString &piece : ips->split(QLatin1Char(','))) {
        const QString address = piece.trimmed();
        if (!address.isEmpty() && !addresses.contains(address))
            addresses << address;
    }
    // Only separators or blanks, such as --ip " , ", leave no address.
    if (addresses.isEmpty()) {
        *error = QStringLiteral("--ip needs at least one address");
        return std::nullopt;
    }
    return CliSelection(Kind::Addresses, addresses);
}

void CliSelection::forEachPage(const QString &search, const std::function<void(const QList<MachineLogModel> &)> &take) {
    // Each page of up to pageSize rows is handed to take as it is read.
    MachinePages(HomeServices::registered(nullptr)).forEach(search, pageSize, take);
}

QList<MachineLogModel> CliSelection::matching(const QString &search) {
    QList<MachineLogModel> machines;
    // Every page is appended, so the whole result is held at once; forEachSelectedPage avoids this
    // for search and all.
    forEachPage(search, [&](const QList<MachineLogModel> &rows) { machines << rows; });
    return machines;
}

QList<MachineLogModel> CliSelection::machines(QString *error) const {
    if (m_kind == Kind::All) {
        const QList<MachineLogModel> found = matching(QString());
        if (found.isEmpty())
            *error = QStringLiteral("The current farm has no machines (run: rigwell-cli scan)");
        return found;
    }
    if (m_kind == Kind::Search) {
        const QList<MachineLogModel> found = matching(m_values.first());
        if (found.isEmpty())
            *error = QStringLiteral("No machine of the current farm matches \"%1\"").arg(m_values.first());
        return found;
    }
    // Addresses joined by "," are searched exactly; a single one keeps a trailing "," so that it is too.
    QString search = m_values.join(QLatin1Char(','));
    if (m_values.size() == 1)
        search += QLatin1Char(',');
    const QList<MachineLogModel> found = matching(search);
    // Each found machine's address is struck from the list given, and whatever remains was not
    // found.
    QStringList unknown = m_values;
    for (const MachineLogModel &machine : found)
        unknown.removeAll(machine.ip.value_or(QString()));
    if (!unknown.isEmpty()) {
        *error = QStringLiteral("Not a machine of the current farm: %1 (see: rigwell-cli list)")
                     .arg(unknown.join(QStringLiteral(", ")));
        // Any unknown address discards the machines that were found, so a partly wrong --ip
        // selects nothing.
        return {};
    }
    return found;
}

bool CliSelection::forEachSelectedPage(const std::function<void(const QList<MachineLogModel> &)> &take,
                                       QString *error) const {
    if (m_kind == Kind::Addresses) {
        // A few addresses, each checked before anything is handed over.
        const QList<MachineLogModel> found = machines(error);
        if (found.isEmpty())
            return false;
        take(found);
        return true;
    }
    // All selects with an empty search text, which the header says matches every machine.
    const QString search = m_kind == Kind::Search ? m_values.first() : QString();
    qsizetype count = 0;
    forEachPage(search, [&](const QList<MachineLogModel> &rows) {
        count += rows.size();
        take(rows);
    });
    // The error is decided after every page has been handed over, and its texts are the same as
    // those in machines().
    if (count == 0)
        *error = m_kind == Kind::All ? QStringLiteral("The current farm has no machines (run: rigwell-cli scan)")
                                     : QStringLiteral("No machine of the current farm matches \"%1\"").arg(search);
    return count > 0;
}
