#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// What follows a command's name, read by QCommandLineParser against the command's options: its words (positional
// arguments), option values and flags. Options may come anywhere, as --name VALUE or --name=VALUE; after "--"
// everything is a word, and so are a lone "-" and a negative number ("-5"). Reading never fails: what does not fit
// (an unknown option, a missing value, a value given twice) is kept for the command, or the strict switch, to refuse.
class CliArguments {
public:
    CliArguments(const QStringList &arguments, const QList<QCommandLineOption> &options);

    const QStringList &words() const { return m_words; }
    // The word at `at`, empty when there is none.
    QString word(qsizetype at) const { return m_words.value(at); }
    // The first value given to the option, absent when it is not given.
    std::optional<QString> value(const QString &name) const;
    bool has(const QString &name) const;
    // The arguments as typed.
    const QStringList &typed() const { return m_typed; }
    // Options the command does not know, as typed.
    QStringList unknownOptions() const;
    // The first thing, from the left, that does not fit: "<unknownLead><option>", "--x needs a value",
    // "--x is given twice" or "--x takes no value".
    std::optional<QString> firstProblem(const QString &unknownLead = QStringLiteral("unknown option ")) const;

private:
    QString restored(const QString &text) const;

    QStringList m_typed;
    QStringList m_standIns; // the negative numbers, handed to the parser as words
    std::unique_ptr<QCommandLineParser> m_parser;
    QList<QCommandLineOption> m_options;
    QStringList m_words;
};
