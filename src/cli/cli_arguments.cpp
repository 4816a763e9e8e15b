/*
 * Wraps QCommandLineParser so that reading a command's arguments never fails. Negative numbers
 * before "--" are replaced by "\x01" plus an index into m_standIns before parsing, and restored()
 * swaps them back wherever a word or value leaves the class. The parser's own errors go unused:
 * unknownOptions() and firstProblem() rescan m_typed themselves, so they can report the offending
 * argument as it was typed. Parsing is done in the constructor, and every accessor afterwards
 * reads m_parser or m_words.
 */
#include "cli_arguments.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// A word that only looks like an option: a negative number.
bool isNegativeNumber(const QString &argument) {
    // Only a dash followed directly by a digit matches, so "-5" and "-5.2" match but "-x" and
    // "--5" do not.
    static const QRegularExpression number(QStringLiteral("^-\\d"));
    return number.match(argument).hasMatch();
}

bool looksLikeOption(const QString &argument) {
    // A lone "-" and negative numbers are not options, so they stay words.
    return argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-") && !isNegativeNumber(argument);
}

// "--name=value" → "name"; "-name" reads as "--name", as the parser reads single-dash words.
QString optionName(const QString &argument) {
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    // indexOf gives -1 when there is no "=", and left(-1) returns the whole string: "--level=3"
    // gives "level" and "--restart" gives "restart".
    return name.left(name.indexOf(QLatin1Char('=')));
}

} // namespace

CliArguments::CliArguments(const QStringList &arguments, const QList<QCommandLineOption> &options)
    : m_typed(arguments), m_parser(std::make_unique<QCommandLineParser>()), m_options(options) {
    // This makes "-level" the long option "level" rather than a run of one-letter flags, and
    // optionName() strips a single dash to match.
    m_parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QCommandLineOption &option : options)
        m_parser->addOption(option);
    // Negative numbers go to the parser as stand-ins that cannot be read as options, and come back as typed.
    QStringList handed{QStringLiteral("rigwell-cli")};
    bool wordsOnly = false;
    for (const QString &argument : arguments) {
        if (!wordsOnly && isNegativeNumber(argument)) {
            // The index is the position the number is about to take in m_standIns: the first
            // negative number becomes "\x01" followed by "0", the second "\x01" followed by "1".
            handed << QStringLiteral("\x01%1").arg(m_standIns.size());
            m_standIns << argument;
        } else {
            handed << argument;
        }
        // This is set after the "--" itself is handled, so "--" passes through unchanged and only
        // the arguments after it skip the negative-number check.
        wordsOnly = wordsOnly || argument == QLatin1String("--");
    }
    m_parser->parse(handed); // what it refuses is found again by firstProblem(), which names the argument
    for (const QString &word : m_parser->positionalArguments())
        m_words << restored(word);
}

QString CliArguments::restored(const QString &text) const {
    if (!text.startsWith(QLatin1Char('\x01')))
        return text;
    bool ok = false;
    const int at = text.mid(1).toInt(&ok);
    // A non-numeric or out-of-range index returns the text unchanged through QStringList::value's
    // default.
    return ok ? m_standIns.value(at, text) : text;
}

std::optional<QString> CliArguments::value(const QString &name) const {
    const QStringList values = m_parser->values(name);
    // Only the first value is returned; a repeated option is reported by firstProblem(), not here.
    return values.isEmpty() ? std::nullopt : std::optional<QString>(restored(values.first()));
}

bool CliArguments::has(const QString &name) const {
    return m_parser->isSet(name);
}

QStringList CliArguments::unknownOptions() const {
    QStringList unknown;
    const QStringList names = m_parser->unknownOptionNames();
    // The parser reports bare names, so the typed arguments are rescanned up to "--" to give each
    // unknown argument once, in the form it was typed.
    for (const QString &argument : m_typed) {
        if (argument == QLatin1String("--"))
            break;
        if (looksLikeOption(argument) && names.contains(optionName(argument)) && !unknown.contains(argument))
            unknown << argument;
    }
    return unknown;
}

std::optional<QString> CliArguments::firstProblem(const QString &unknownLead) const {
    QStringList seen;
    for (qsizetype at = 0; at < m_typed.size(); ++at) {
        const QString &argument = m_typed[at];
        if (argument == QLatin1String("--"))
            break;
        if (!looksLikeOption(argument))
            continue;
        const QString name = optionName(argument);
        // An option is matched against all of its names, so any alias counts as known.
        const auto known = std::find_if(m_options.cbegin(), m_options.cend(), [&](const QCommandLineOption &option) {
            return option.names().contains(name);
        });
        if (known == m_options.cend())
            return unknownLead + argument;
        const QString shown = QStringLiteral("--") + name;
        const bool joined = argument.contains(QLatin1Char('='));
        if (known->valueName().isEmpty()) {
            if (joined)
                return shown + QStringLiteral(" takes no value");
            continue;
        }
        // A valued option written last without "=" has nothing left to take as its value.
        if (!joined && at + 1 >= m_typed.size())
            return argument + QStringLiteral(" needs a value");
        // Only valued options are checked for repeats; a flag given twice passes.
        if (seen.contains(name))
            return shown + QStringLiteral(" is given twice");
        seen << name;
        if (!joined)
            ++at; // its value, whatever it looks like
    }
    return std::nullopt;
}
