/*
 * Decides whether the bytes received so far form a whole command by checking the trimmed text
 * three ways: a JSON object must parse cleanly, an upgrade command must carry at least the hex
 * length its payload announces, and any other command must match one known form in full.
 */
#include "sim_command_reader.h"

#include "sim_upgrade_piece.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace SimCommandReader {

bool isComplete(const QByteArray &input) {
    // Trailing newlines or spaces do not matter, and blank input is never complete.
    const QByteArray text = input.trimmed();
    if (text.isEmpty())
        return false;
    if (text.startsWith('{')) {
        QJsonParseError error;
        return QJsonDocument::fromJson(text, &error).isObject() && error.error == QJsonParseError::NoError;
    }
    static const QByteArray upgrade = "ascset|0,upgrade,";
    if (text.startsWith(upgrade)) {
        const QByteArray hex = text.mid(upgrade.size());
        const qsizetype expected = SimUpgradePiece::expectedHexLength(hex);
        // An expected length of zero or less means it cannot be told yet, so the command stays
        // incomplete.
        return expected > 0 && hex.size() >= expected;
    }
    // Anchored at both ends, so ascset|0,led,0-5 matches but ascset|0,led,0-2 or a cut-off prefix
    // does not, and waits for more input or the idle pause.
    static const QRegularExpression known(QStringLiteral("^(estats"
                                                         "|ascset\\|0,ip(,d|,s,[^,]*,[^,]*,[^,]*)?"
                                                         "|ascset\\|0,dns,[^,]*,[^,]*"
                                                         "|ascset\\|0,led,0-(0|1|5|255)"
                                                         "|ascset\\|0,reboot,1"
                                                         "|ascset\\|0,softoff(,1:\\d{10})?"
                                                         "|ascset\\|0,workmode,([0-2]|set,\\d+)"
                                                         "|ascset\\|0,power-level-set,(0|1|2|3|4|11|12|13|14|15|16)"
                                                         "|ascset\\|0,worklevel,set,-?\\d+"
                                                         "|ascset\\|0,setpool(,[^,]*){6}"
                                                         "|setpool\\|[^,]*(,[^,]*){5})$"));
    return known.match(QString::fromUtf8(text)).hasMatch();
}

} // namespace SimCommandReader
