#pragma once

#include "model/machine_log_model.h"

#include <QRegularExpression>
#include <QString>
#include <optional>
#include <vector>

// Reads the Tessel "estats" text, whose values mostly appear as TAG[value], into a machine record
// with a fixed table of expressions, plus the LED-state and network-settings replies.
class ParseMachineLogUtils {
public:
    struct RegexEntry {
        QString field;                 // record field filled by the first match
        QRegularExpression expression; // the value is capture group 1
    };

    // The network settings of an "ascset|0,ip" reply: the four blank-separated words of its IP group.
    struct IpSettings {
        QString ipProtocol;
        QString address;
        QString mask;
        QString gateway;
    };

    // The 78 expressions in table order, compiled once per thread on first use.
    static const std::vector<RegexEntry> &regexList();
    // Like the table entries, these capture the bracket content in group 1.
    static const QRegularExpression &ipRegex();
    static const QRegularExpression &ledRegex();
    static const QRegularExpression &workLevelFallbackRegex();

    // A record from a stats text: every tag found gives its text as sent, a missing tag the empty
    // text; then updateAt, type, ghsspd/ghsavg in TH/s with two decimals and fanstatus.
    // Throws std::invalid_argument when GHSspd or GHSavg is missing or not a decimal number.
    // Leaves id, placeId, ip and machineType to the caller.
    static MachineLogModel parse(const QString &text);

    // The content of the first LED[...] group, or the empty text.
    static QString parseLedStatus(const QString &text);
    // "NORMAL"/"FAILED" per non-empty fan value, blank-separated; empty when a value is not a whole number.
    static QString parseFanStatus(const QString &fan1, const QString &fan2, const QString &fan3, const QString &fan4);
    // The part of the version text before its first "-", or the empty text.
    static QString parseTypeFromVer(const QString &ver);

    // The content of the first IP[...] group, or the empty text.
    static QString parseIpGroup(const QString &reply);
    // Absent when the reply has no IP group (or an empty one). Throws std::invalid_argument when the
    // group splits into fewer than four parts at single blanks.
    static std::optional<IpSettings> parseIpSettings(const QString &reply);
    // Sets ipProtocol, mask and gateway from the reply; leaves them untouched when there is no IP group.
    // Throws like parseIpSettings.
    static void applyIpSettings(MachineLogModel &record, const QString &reply);

    // A hash rate sent in GH/s as TH/s text with exactly two decimals ("95000.5" -> "95.00").
    // Throws std::invalid_argument when the text is not a finite decimal number.
    static QString gigaToTeraText(const QString &gigaHashText, const char *field);
    // A hash rate in GH/s that is not finite, negative or beyond maxGigaHash is unreadable: both throw
    // std::invalid_argument, and the reply that carried it yields no record.
    static constexpr double maxGigaHash = 1e9; // a million TH/s per machine
    static void requireHashRate(double giga, const char *field);
    static QString gigaToTera(double giga, const char *field);
    // Two decimals; ties of the exact double value are rounded away from zero (0.125 -> "0.13").
    static QString formatTwoDecimals(double value);
};
