#pragma once

#include "cli_arguments.h"
#include "model/machine_log_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The machines of the current farm a batch command works on, named by exactly one of --ip A,B,… (exact
// addresses), --search TEXT (as the table's search box) or --all.
class CliSelection {
public:
    // --ip A,B,…, --search TEXT and --all, for the commands that take a selection.
    static QList<QCommandLineOption> options();
    // The selection the arguments name; absent with `error` set as fromOptions says.
    static std::optional<CliSelection> fromArguments(const CliArguments &args, QString *error);
    // Absent with `error` set when none or more than one of the options is given, or a value is empty.
    static std::optional<CliSelection> fromOptions(const std::optional<QString> &ips,
                                                   const std::optional<QString> &search, bool all, QString *error);

    // The machines it names, in the table's order. Empty with `error` set when it names none, or when an
    // address given with --ip is not a machine of the current farm (nothing is sent then, not even to the others).
    QList<MachineLogModel> machines(QString *error) const;
    // The same machines handed over a page at a time as forEachPage does, so a whole farm is never held at once.
    // False with `error` set as for machines(), and nothing handed over, when it names none or an unknown address.
    bool forEachSelectedPage(const std::function<void(const QList<MachineLogModel> &)> &take, QString *error) const;

    // Every machine of the current farm whose address matches a search text as the table searches: part of an
    // address, or several exact addresses joined by ",". An empty text matches every machine.
    static QList<MachineLogModel> matching(const QString &search);
    // The same machines a page of `pageSize` at a time, in the table's order, each page handed over as it is
    // read: what is done with a page is done before the next one is read, so memory holds one page only.
    static void forEachPage(const QString &search, const std::function<void(const QList<MachineLogModel> &)> &take);
    static constexpr int pageSize = 2000;

private:
    enum class Kind { Addresses, Search, All };
    CliSelection(Kind kind, QStringList values) : m_kind(kind), m_values(std::move(values)) {}

    Kind m_kind;
    QStringList m_values; // the addresses, or the one search text
};
