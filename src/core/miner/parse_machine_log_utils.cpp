/*
 * Turns a miner's stats text into a MachineLogModel by running a fixed, ordered list of regular
 * expressions over it, one per record field, each taking capture group 1 of its first match. The
 * list and the few extra expressions are compiled lazily, once per thread, and then reused. parse
 * fills every listed field first and then derives the dependent ones: a work-level fallback, the
 * update time, the type from the version, hash rates converted from GH/s to TH/s text, and a fan
 * summary from the four fan values. The smaller helpers also read the LED and network-settings
 * replies.
 */
#include "parse_machine_log_utils.h"

#include "app/logger.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// TAG[value]: the run of non-bracket characters between the first "TAG[" and the next "]".
// The value is capture group 1. This matches exactly what the look-behind form
// "(?<=TAG\[)[^\[\]]+(?=\])" matches, but the literal tag in front lets the engine jump from one
// candidate to the next instead of testing the look-behind at every position (ten times faster).
QString standardExpression(const QString &tag) {
    // Example: tag "Temp" gives Temp\[([^\[\]]+)\], which on "Temp[45] TMax[80]" captures "45". An
    // empty bracket such as "Temp[]" does not match, because the class needs at least one
    // character.
    return QStringLiteral("%1\\[([^\\[\\]]+)\\]").arg(tag);
}

// optimize() compiles the pattern now instead of on its first match. An invalid pattern is still
// returned, and parse reports it through isValid.
QRegularExpression compiled(const QString &pattern) {
    QRegularExpression expression(pattern);
    expression.optimize();
    return expression;
}

// Each table row becomes one entry in the same order. A row with a tag gets the standard
// TAG[value] expression. A row with a null tag takes its whole pattern from special, looked up by
// field name.
std::vector<ParseMachineLogUtils::RegexEntry> buildRegexList() {
    // Table order; an empty tag marks an entry written out in full below.
    static const std::pair<const char *, const char *> table[] = {
        {"status", nullptr},
        {"when", nullptr},
        {"code", nullptr},
        {"ver", "Ver"},
        {"dna", "DNA"},
        {"memfree", "MEMFREE"},
        {"netfail", "NETFAIL"},
        {"systemstatu", "SYSTEMSTATU"},
        {"elapsed", "Elapsed"},
        {"bootby", "BOOTBY"},
        {"lw", "LW"},
        {"mh", "MH"},
        {"dhw", "DHW"},
        {"hw", nullptr},
        {"dh", "DH"},
        {"temp", "Temp"},
        {"tmax", "TMax"},
        {"tavg", "TAvg"},
        {"fan1", "Fan1"},
        {"fan2", "Fan2"},
        {"fan3", "Fan3"},
        {"fan4", "Fan4"},
        {"fanr", "FanR"},
        {"vo", "Vo"},
        {"ps", "PS"},
        {"pll0", "PLL0"},
        {"pll1", "PLL1"},
        {"pll2", "PLL2"},
        {"ghsspd", "GHSspd"},
        {"dhspd", "DHspd"},
        {"ghsmm", "GHSmm"},
        {"ghsavg", "GHSavg"},
        {"wu", "WU"},
        {"freq", "Freq"},
        {"led", "Led"},
        {"mghs", "MGHS"},
        {"mtmax", "MTmax"},
        {"mtavg", "MTavg"},
        {"ta", "TA"},
        {"core", "Core"},
        {"cpu", "CPU"},
        {"ping", "PING"},
        {"pows", "POWS"},
        {"eeprom", "EEPROM"},
        {"hashs", "HASHS"},
        {"pools", "POOLS"},
        {"softoff", "SoftOFF"},
        {"echu", "ECHU"},
        {"ecmm", "ECMM"},
        {"sf0", "SF0"},
        {"sf1", "SF1"},
        {"sf2", "SF2"},
        {"pvtT0", "PVT_T0"},
        {"pvtT1", "PVT_T1"},
        {"pvtT2", "PVT_T2"},
        {"pvtV0", "PVT_V0"},
        {"pvtV1", "PVT_V1"},
        {"pvtV2", "PVT_V2"},
        {"mw", "MW"},
        {"mw0", "MW0"},
        {"mw1", "MW1"},
        {"mw2", "MW2"},
        {"crc", "CRC"},
        {"facopts0", "FACOPTS0"},
        {"facopts1", "FACOPTS1"},
        {"facopts2", "FACOPTS2"},
        {"ataopts0", "ATAOPTS0"},
        {"ataopts1", "ATAOPTS1"},
        {"ataopts2", "ATAOPTS2"},
        {"adj", "ADJ"},
        {"cop", "COP"},
        {"mpo", "MPO"},
        {"mvl", "MVL"},
        {"atabd0", "ATABD0"},
        {"atabd1", "ATABD1"},
        {"atabd2", "ATABD2"},
        {"workmode", "WORKMODE"},
        {"worklevel", nullptr},
    };
    // Holds the full patterns for the five null-tag rows: status, when, code, hw and worklevel.
    static const QHash<QString, QString> special = {
        {QStringLiteral("status"), QStringLiteral("STATUS=([A-Z]+)")},
        {QStringLiteral("when"), QStringLiteral("When=(\\d+)")},
        {QStringLiteral("code"), QStringLiteral("Code=(\\d+)")},
        // The leading blank keeps "DHW[" from being read as "HW[".
        {QStringLiteral("hw"), QStringLiteral(" HW\\[([^\\[\\]]+)\\]")},
        // Everything after "--power-level" and one white-space character up to the next bracket or the end.
        {QStringLiteral("worklevel"), QStringLiteral("--power-level\\s([^\\[\\]]+)")},
    };
    std::vector<ParseMachineLogUtils::RegexEntry> entries;
    entries.reserve(std::size(table));
    for (const auto &[field, tag] : table) {
        const QString name = QString::fromLatin1(field);
        entries.push_back({name, compiled(tag ? standardExpression(QString::fromLatin1(tag)) : special.value(name))});
    }
    return entries;
}

// Records keep "" and absent apart; a null QString would be stored as SQL NULL, so texts are never null.
QString emptyText() {
    // QStringLiteral("") is empty but not null, unlike QString(), so callers can store it without
    // it reading as absent.
    return QStringLiteral("");
}

QString nonNull(const QString &text) {
    return text.isNull() ? emptyText() : text;
}

// A missing tag and a non-matching value both give the empty text, so the caller cannot tell them
// apart.
QString firstMatch(const QRegularExpression &expression, const QString &text) {
    const QRegularExpressionMatch match = expression.match(text);
    return match.hasMatch() ? match.captured(1) : emptyText();
}

void setField(MachineLogModel &record, const QString &field, const QString &value) {
    record.setValue(MachineLogModel::fieldIndex(field), value);
}

} // namespace

// thread_local means each thread compiles its own copy on its first call, so no QRegularExpression
// object is shared between threads. The vector lives until that thread ends.
const std::vector<ParseMachineLogUtils::RegexEntry> &ParseMachineLogUtils::regexList() {
    thread_local const std::vector<RegexEntry> entries = buildRegexList();
    return entries;
}

const QRegularExpression &ParseMachineLogUtils::ipRegex() {
    thread_local const QRegularExpression expression = compiled(standardExpression(QStringLiteral("IP")));
    return expression;
}

const QRegularExpression &ParseMachineLogUtils::ledRegex() {
    thread_local const QRegularExpression expression = compiled(standardExpression(QStringLiteral("LED")));
    return expression;
}

const QRegularExpression &ParseMachineLogUtils::workLevelFallbackRegex() {
    thread_local const QRegularExpression expression = compiled(standardExpression(QStringLiteral("WORKLEVEL")));
    return expression;
}

MachineLogModel ParseMachineLogUtils::parse(const QString &text) {
    MachineLogModel record;
    // An invalid expression is logged and skipped, and its field keeps the record's default. Every
    // other listed field gets its first match or the empty text.
    for (const RegexEntry &entry : regexList()) {
        if (!entry.expression.isValid()) {
            Logger::log(entry.field + QStringLiteral("解析失败: ") + entry.expression.errorString());
            continue;
        }
        setField(record, entry.field, firstMatch(entry.expression, text));
    }
    // A "--power-level" option wins over the WORKLEVEL group.
    if (record.worklevel.value_or(QString()).isEmpty())
        record.worklevel = firstMatch(workLevelFallbackRegex(), text);

    // The derived fields come after the table pass because they read ver, ghsspd, ghsavg and fan1
    // to fan4, which that pass has just set.
    record.updateAt = QDateTime::currentMSecsSinceEpoch();
    record.type = parseTypeFromVer(record.ver.value_or(QString()));
    // ghsspd and ghsavg are overwritten with their TH/s form. An empty or non-numeric value throws
    // std::invalid_argument out of parse, so no record is returned. Example: "95000.5" becomes
    // 95.0005 and prints as "95.00".
    record.ghsspd = gigaToTeraText(record.ghsspd.value_or(QString()), "ghsspd");
    record.ghsavg = gigaToTeraText(record.ghsavg.value_or(QString()), "ghsavg");
    record.fanstatus = parseFanStatus(record.fan1.value_or(QString()), record.fan2.value_or(QString()),
                                      record.fan3.value_or(QString()), record.fan4.value_or(QString()));
    return record;
}

QString ParseMachineLogUtils::parseLedStatus(const QString &text) {
    const QRegularExpression &expression = ledRegex();
    if (!expression.isValid()) {
        Logger::log(QStringLiteral("LED解析失败: ") + expression.errorString());
        return emptyText();
    }
    return firstMatch(expression, text);
}

QString ParseMachineLogUtils::parseFanStatus(const QString &fan1, const QString &fan2, const QString &fan3,
                                             const QString &fan4) {
    // Example: fan1 "3000", fan2 "0", fan3 "", fan4 "-5" gives "NORMAL FAILED FAILED". Empty
    // values are skipped, and any value below 1 counts as failed. A single non-integer such as
    // "12.5" logs and empties the whole result.
    QStringList states;
    for (const QString *fan : {&fan1, &fan2, &fan3, &fan4}) {
        if (fan->isEmpty())
            continue;
        bool ok = false;
        const qint64 speed = fan->trimmed().toLongLong(&ok);
        if (!ok) {
            Logger::log(QStringLiteral("FormatException: Invalid radix-10 number: ") + *fan);
            return emptyText();
        }
        states << (speed < 1 ? QStringLiteral("FAILED") : QStringLiteral("NORMAL"));
    }
    // nonNull turns a possibly null join result into the empty text, so four empty fan values
    // still give "".
    return nonNull(states.join(QLatin1Char(' ')));
}

// Example: "abc-1.0" gives "abc". A text without a dash, or with a dash at position 0, gives the
// empty text.
QString ParseMachineLogUtils::parseTypeFromVer(const QString &ver) {
    const qsizetype dash = ver.indexOf(QLatin1Char('-'));
    return dash < 0 ? emptyText() : nonNull(ver.left(dash));
}

QString ParseMachineLogUtils::parseIpGroup(const QString &reply) {
    return firstMatch(ipRegex(), reply);
}

std::optional<ParseMachineLogUtils::IpSettings> ParseMachineLogUtils::parseIpSettings(const QString &reply) {
    const QString group = parseIpGroup(reply);
    if (group.isEmpty())
        return std::nullopt;
    const QStringList parts = group.split(QLatin1Char(' '));
    if (parts.size() < 4)
        throw std::invalid_argument("RangeError: the IP group \"" + group.toStdString() +
                                    "\" has fewer than four parts");
    return IpSettings{parts[0], parts[1], parts[2], parts[3]};
}

// Only protocol, mask and gateway are copied into the record; address stays in the settings.
void ParseMachineLogUtils::applyIpSettings(MachineLogModel &record, const QString &reply) {
    if (const std::optional<IpSettings> settings = parseIpSettings(reply)) {
        record.ipProtocol = settings->ipProtocol;
        record.mask = settings->mask;
        record.gateway = settings->gateway;
    }
}

QString ParseMachineLogUtils::gigaToTeraText(const QString &gigaHashText, const char *field) {
    bool ok = false;
    const double giga = gigaHashText.trimmed().toDouble(&ok);
    if (!ok)
        throw std::invalid_argument(std::string("FormatException: Invalid double (") + field + "): \"" +
                                    gigaHashText.toStdString() + "\"");
    return gigaToTera(giga, field);
}

// isfinite is needed because NaN fails both comparisons and would otherwise pass. Infinities,
// negatives and values above 1e9 GH/s all throw.
void ParseMachineLogUtils::requireHashRate(double giga, const char *field) {
    if (!std::isfinite(giga) || giga < 0 || giga > maxGigaHash)
        throw std::invalid_argument(std::string("FormatException: hash rate out of range (") + field +
                                    "): " + std::to_string(giga));
}

// Checks the range, then divides by 1000. Example: 1250 GH/s gives 1.25 TH/s, printed as "1.25".
QString ParseMachineLogUtils::gigaToTera(double giga, const char *field) {
    requireHashRate(giga, field);
    return formatTwoDecimals(giga / 1000.0);
}

// Worked ties: 0.125 gives eighths 1, which is whole and odd, so hundredths is ceil(12.5) = 13 and
// the result is "0.13". -2.375 gives eighths 19, so hundredths is 238 and the result is "-2.38".
// The 1e15 bound keeps eighths exact and hundredths within qint64.
QString ParseMachineLogUtils::formatTwoDecimals(double value) {
    const double magnitude = std::fabs(value);
    // An exact tie at the third decimal is a multiple of 1/8 with an odd numerator (.125, .375, .625,
    // .875); printf would round those to even, the record rounds them away from zero.
    const double eighths = magnitude * 8.0;
    if (std::isfinite(value) && magnitude < 1e15 && eighths == std::floor(eighths) && std::fmod(eighths, 2.0) == 1.0) {
        const auto hundredths = qint64(std::ceil(magnitude * 100.0)); // magnitude * 100 = eighths * 12.5, exact
        return QStringLiteral("%1%2.%3")
            .arg(value < 0 ? QStringLiteral("-") : QString())
            .arg(hundredths / 100)
            .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    }
    // Every non-tie value goes through %.2f, which rounds the exact binary value: 2.675 is stored
    // just below that decimal, so it prints "2.67".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return QString::fromLatin1(buffer);
}
