/*
 * Turns the simulator's argument list into a SimCommandLine: its flags, a SimFarmOptions and at
 * most one error message. parseSimCommandLine walks the arguments once and hands each option's
 * value to a small parser. Every parser returns an empty string on success and a message
 * otherwise, and the walk stops at the first message. Long options take their value either after
 * '=' or as the next argument. Options that are not given keep whatever SimFarmOptions starts
 * with.
 */
#include "sim_command_line.h"

#include <QRegularExpression>

namespace {

// Accepts only a whole number inside [low, high], both ends included. On failure *value is left as
// it was, which lets callers pass an option field directly.
bool readInt(const QString &text, int low, int high, int *value) {
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < low || number > high)
        return false;
    *value = number;
    return true;
}

// Items are NAME=SHARE, separated by commas, with empty items skipped. A kind named twice keeps
// the later share, and kinds left out get 0, so tessel=70,q905=30 gives 70, 30 and 0. The options
// change only after the whole text passes, so a bad item leaves the previous mix in place.
QString parseMix(const QString &text, SimFarmOptions *options) {
    int tessel = 0, q905 = 0, antminer = 0;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
        int share = 0;
        // An item without '=' has an empty share, which fails readInt and is reported by quoting
        // the item.
        if (!readInt(item.section(QLatin1Char('='), 1).trimmed(), 0, 100, &share))
            return QStringLiteral("--mix: \"%1\" needs a share from 0 to 100").arg(item);
        if (name == QLatin1String("tessel"))
            tessel = share;
        else if (name == QLatin1String("q905"))
            q905 = share;
        else if (name == QLatin1String("antminer"))
            antminer = share;
        else
            return QStringLiteral("--mix: unknown kind \"%1\" (tessel, q905, antminer)").arg(name);
    }
    // Shares need not add up to 100; only a mix whose shares are all zero is refused.
    if (tessel + q905 + antminer == 0)
        return QStringLiteral("--mix: the shares add up to nothing");
    options->tesselPercent = tessel;
    options->q905Percent = q905;
    options->antminerPercent = antminer;
    return {};
}

QString parseLatency(const QString &text, SimFarmOptions *options) {
    // One bound means a fixed delay: "50" splits into one part, read as both low and high, while
    // "20-80" gives 20 and 80. More than one dash, a reversed pair, or a leading minus (which
    // leaves an empty first part) is refused.
    const QStringList bounds = text.split(QLatin1Char('-'));
    int low = 0, high = 0;
    if (bounds.size() > 2 || !readInt(bounds.first(), 0, 600000, &low) || !readInt(bounds.last(), 0, 600000, &high) ||
        high < low)
        return QStringLiteral("--latency: \"%1\" is not MS or MIN-MAX milliseconds").arg(text);
    options->latencyMinMs = low;
    options->latencyMaxMs = high;
    return {};
}

QString parseFault(const QString &text, SimFarmOptions *options) {
    // name is the text before the first '=' and target is everything after it.
    const QString name = text.section(QLatin1Char('='), 0, 0);
    const QString target = text.section(QLatin1Char('='), 1);
    const std::optional<SimFault> fault = simFaultFromName(name);
    // None is refused here just like an unknown name.
    if (!fault || *fault == SimFault::None)
        return QStringLiteral("--fault: unknown fault \"%1\" (%2)")
            .arg(name, simFaultNames().join(QStringLiteral(", ")));
    SimFaultRule rule;
    rule.fault = *fault;
    // A trailing % makes the rule a share of addresses from 0 to 100. Any other non-empty target
    // is kept as an address without its form being checked here, and an empty target is refused.
    if (target.endsWith(QLatin1Char('%'))) {
        if (!readInt(target.chopped(1), 0, 100, &rule.percent))
            return QStringLiteral("--fault: \"%1\" is not a share from 0% to 100%").arg(target);
    } else if (!target.isEmpty()) {
        rule.address = target;
    } else {
        return QStringLiteral("--fault: give NAME=ADDRESS or NAME=PERCENT%");
    }
    options->faults << rule;
    return {};
}

// endless=ADDRESS, trickle=ADDRESS, silent=ADDRESS, or redirectNNN=ADDRESS:TARGET (NNN one of 301, 302, 303, 307,
// 308; TARGET a host or host:port).
QString parseHttpFault(const QString &text, SimFarmOptions *options) {
    const QString name = text.section(QLatin1Char('='), 0, 0);
    QString address = text.section(QLatin1Char('='), 1);
    SimHttpFault fault;
    // Only 301, 302, 303, 307 and 308 match, so redirect304 falls through to the unknown-fault
    // message.
    static const QRegularExpression redirect(QStringLiteral("^redirect(30[12378])$"));
    if (const QRegularExpressionMatch match = redirect.match(name); match.hasMatch()) {
        fault.kind = SimHttpFault::Kind::Redirect;
        fault.status = match.captured(1).toInt();
        fault.target = address.section(QLatin1Char(':'), 1);
        address = address.section(QLatin1Char(':'), 0, 0);
        if (fault.target.isEmpty())
            return QStringLiteral("--http-fault: give %1=ADDRESS:TARGET").arg(name);
    } else if (name == QLatin1String("endless")) {
        fault.kind = SimHttpFault::Kind::Endless;
    } else if (name == QLatin1String("trickle")) {
        fault.kind = SimHttpFault::Kind::Trickle;
    } else if (name == QLatin1String("silent")) {
        fault.kind = SimHttpFault::Kind::Silent;
    } else {
        return QStringLiteral("--http-fault: unknown fault \"%1\" (endless, trickle, silent, redirect302, "
                              "redirect307, ...)")
            .arg(name);
    }
    // This check comes after the kinds, so every form, redirect included, needs an address.
    if (address.isEmpty())
        return QStringLiteral("--http-fault: give %1=ADDRESS").arg(name);
    options->httpFaults.insert(address, fault);
    return {};
}

} // namespace

SimCommandLine parseSimCommandLine(const QStringList &arguments) {
    SimCommandLine line;
    SimFarmOptions &o = line.options;
    // The loop condition ends the walk at the first error, and later arguments are never read.
    for (qsizetype i = 0; i < arguments.size() && line.error.isEmpty(); ++i) {
        QString name = arguments[i];
        QString value;
        bool inlineValue = false;
        // Only long options split at '='. "--api-port=4028" yields the name "--api-port" and the
        // value "4028". The value may itself contain '=', since section(1) keeps the rest of the
        // text.
        if (name.startsWith(QLatin1String("--")) && name.contains(QLatin1Char('='))) {
            value = name.section(QLatin1Char('='), 1);
            name = name.section(QLatin1Char('='), 0, 0);
            inlineValue = true;
        }
        // help and list take no value, and an inline value given to them is ignored. help does not
        // end the walk, so a later bad option still sets an error; main checks help first.
        if (name == QLatin1String("-h") || name == QLatin1String("--help")) {
            line.help = true;
            continue;
        }
        if (name == QLatin1String("--list")) {
            line.listAddresses = true;
            continue;
        }
        static const QStringList valued{"--segment",     "--mix",       "--seed",       "--latency",
                                        "--fault",       "--api-port",  "--http-port",  "--threads",
                                        "--reboot-down", "--web-login", "--huge-bytes", "--http-fault"};
        // The message quotes the argument as typed, including any =value.
        if (!valued.contains(name)) {
            line.error = QStringLiteral("unknown option \"%1\"").arg(arguments[i]);
            break;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                line.error = QStringLiteral("%1 needs a value").arg(name);
                break;
            }
            // The next argument is taken even if it starts with '-', so --seed --list fails in the
            // seed's number check.
            value = arguments[++i];
        }
        // number carries only a port value; readInt caps it at 65535, so the quint16 cast keeps it
        // whole.
        int number = 0;
        if (name == QLatin1String("--segment")) {
            // Segments accumulate across repeats and commas, and their form is not checked here.
            o.segments << value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (name == QLatin1String("--mix")) {
            line.error = parseMix(value, &o);
        } else if (name == QLatin1String("--seed")) {
            bool ok = false;
            // toUInt refuses negatives and values beyond 32 bits. The seed field is written even
            // on failure, but the error ends the parse.
            o.seed = value.toUInt(&ok);
            if (!ok)
                line.error = QStringLiteral("--seed: \"%1\" is not a whole number").arg(value);
        } else if (name == QLatin1String("--latency")) {
            line.error = parseLatency(value, &o);
        } else if (name == QLatin1String("--fault")) {
            line.error = parseFault(value, &o);
        } else if (name == QLatin1String("--http-fault")) {
            line.error = parseHttpFault(value, &o);
        } else if (name == QLatin1String("--api-port") || name == QLatin1String("--http-port")) {
            // Both ports share one range check, 1 to 65535, and the option name decides which
            // field gets the value.
            if (!readInt(value, 1, 65535, &number))
                line.error = QStringLiteral("%1: \"%2\" is not a port").arg(name, value);
            else if (name == QLatin1String("--api-port"))
                o.apiPort = quint16(number);
            else
                o.httpPort = quint16(number);
        } else if (name == QLatin1String("--threads")) {
            // readInt writes straight into the options and leaves them unchanged when the value is
            // out of range.
            if (!readInt(value, 1, 16, &o.threads))
                line.error = QStringLiteral("--threads: give 1 to 16");
        } else if (name == QLatin1String("--reboot-down")) {
            if (!readInt(value, 0, 600000, &o.rebootDownMs))
                line.error = QStringLiteral("--reboot-down: give milliseconds");
        } else if (name == QLatin1String("--huge-bytes")) {
            bool ok = false;
            // Accepted from 1 byte up to 1 GiB, that is 1073741824 bytes.
            o.hugeReplyBytes = value.toLongLong(&ok);
            if (!ok || o.hugeReplyBytes < 1 || o.hugeReplyBytes > 1024LL * 1024 * 1024)
                line.error = QStringLiteral("--huge-bytes: give a size in bytes up to 1 GiB");
        } else if (name == QLatin1String("--web-login")) {
            // The user is the text before the first ':' and the password everything after it, so a
            // password may contain colons; both fields are assigned even when the error is set.
            if (!value.contains(QLatin1Char(':')))
                line.error = QStringLiteral("--web-login: give USER:PASSWORD");
            o.webUser = value.section(QLatin1Char(':'), 0, 0);
            o.webPassword = value.section(QLatin1Char(':'), 1);
        }
    }
    // A help request needs no segment, while a listing needs one just as serving does.
    if (line.error.isEmpty() && !line.help && o.segments.isEmpty())
        line.error = QStringLiteral("give at least one --segment");
    return line;
}

// main prints this text verbatim for -h and --help and then exits with 0.
QString simHelpText() {
    return QStringLiteral(R"(Usage: minersim --segment SEGMENT [options]

Serves a farm of simulated miners (Tessel boards, Tessel Q905 boards and Antminer units)
on loopback addresses, so Rigwell can be tried and tested without a real farm. Each address
answers the miner API on port 4028: one command per connection, the reply ends when the
miner closes the connection. Only addresses in 127.0.0.0/8 are served; any other address
is refused. Stop it with Ctrl+C (SIGINT) or SIGTERM.

Options:
  --segment SEGMENT     Addresses to serve (repeatable, or comma-separated), in the forms
                        a.b.c.d, a.b.c.x-y, a.b.x1-x2.y1-y2 and a.b.x1-x2.d,
                        e.g. 127.1.0.1-200 or 127.1.1-4.1-250.
  --mix KIND=P,...      Share of each kind in percent (default tessel=70,q905=20,antminer=10);
                        kinds: tessel, q905, antminer. Kinds left out get none.
  --seed N              The same seed gives the same farm: kinds, identities, readings (default 1).
  --latency MS|MIN-MAX  Wait a random time in [MIN, MAX] ms before each reply (default 0).
  --fault NAME=ADDRESS  Make one address misbehave (repeatable).
  --fault NAME=P%       Make P percent of the addresses misbehave (repeatable).
                        Faults:
                          silent        accepts and reads, never replies, keeps the connection open
                          one-char      replies one character, then closes
                          garbage       replies printable junk
                          invalid-utf8  replies bytes that are not UTF-8
                          huge          pads the reply to several megabytes
                          endless       follows the reply with filler that never ends
                          trickle       sends the reply a few bytes every 100 ms
                          refuse        nothing listens on the address: connections are refused at once
                          absent        drops connection attempts like a powered-off host: no answer
                                        at all, the client waits out its connect time-out (web port too);
                                        most scanned addresses of a real farm look like this, e.g.
                                        --fault absent=95%
  --http-fault NAME=ADDRESS
                        Make one address's web server misbehave (repeatable; needs --http-port):
                          endless       takes the request, answers 200 with a body that never ends
                          trickle       the same, a few bytes every 100 ms
                          silent        takes the request, never answers
                          redirectNNN=ADDRESS:TARGET
                                        answers NNN (301, 302, 303, 307 or 308) pointing to
                                        http://TARGET with the same path, e.g.
                                        --http-fault redirect307=127.1.0.5:127.1.0.6:8080
  --api-port PORT       Miner API port (default 4028).
  --http-port PORT      Also serve each miner's web server (firmware upload and console login)
                        on PORT; real miners use 80. Off by default.
  --threads N           Event-loop threads (default 1).
  --reboot-down MS      After a reboot a miner refuses connections for MS ms (default 0).
  --huge-bytes N         The size a "huge" miner pads its replies to (default 4194304).
  --web-login USER:PASSWORD
                        The miners' login for set-pool and the web console (default: the
                        factory login).
  --list                Print every address with its kind, identity and fault, then exit
                        without serving (safe beside a running minersim).
  -h, --help            Show this text.

Descriptors: every miner costs one file descriptor for its API socket (two with --http-port)
plus one per open connection; an absent address costs the same, but has no connections. minersim raises its soft limit to the hard limit (ulimit -Hn);
with a hard limit of 20000, about 19,700 miners fit, or about 9,800 with --http-port.

Example:
  minersim --segment 127.1.0.1-200 --segment 127.1.1.1-50 --mix tessel=70,q905=20,antminer=10 \
           --seed 42 --latency 20-80 --fault silent=127.1.0.5 --fault garbage=5% --http-port 8080
)");
}
