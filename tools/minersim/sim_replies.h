#pragma once

#include "sim_farm.h"
#include "sim_miner_profile.h"

#include <QByteArray>

// Everything a reply is made from: the miner's fixed profile, its state, and the clock.
struct SimReplyContext {
    const SimMinerProfile &profile;
    const SimMinerState &state;
    qint64 now = 0;     // seconds since 1970
    qint64 elapsed = 0; // seconds since the miner's last boot
};

// Plain-text status lines as the miners' API writes them: "STATUS=S,When=...,Code=...,Msg=...|".
namespace SimStatusText {
QByteArray line(char status, int code, const QString &message, qint64 now);
QByteArray invalidCommand(qint64 now);                   // STATUS=E, Code=14
QByteArray setOk(const QString &detail, qint64 now);     // STATUS=S, "ASC 0 set OK: ..."
QByteArray setInfo(const QString &detail, qint64 now);   // STATUS=I, "ASC 0 set info: ..."
QByteArray setFailed(const QString &reason, qint64 now); // STATUS=E, "ASC 0 set failed: ..."
} // namespace SimStatusText

namespace SimTesselReplies {
QByteArray estats(const SimReplyContext &c);          // the bracketed stats text
QByteArray statsJson(const SimReplyContext &c);       // {"command":"stats"}: STATUS and STATS, no INFO
QByteArray version(const SimReplyContext &c);         // {"command":"version"}
QByteArray pools(const SimReplyContext &c);           // {"command":"pools"}
QByteArray networkSettings(const SimReplyContext &c); // "ascset|0,ip": IP[mode address mask gateway]
QByteArray ledState(const SimReplyContext &c);        // LED[1|0] (ordinary) or LED[170|0] (Q905)
QByteArray invalidJsonCommand(qint64 now);
} // namespace SimTesselReplies

namespace SimAntminerReplies {
QByteArray stats(const SimReplyContext &c);
QByteArray pools(const SimReplyContext &c);
QByteArray version(const SimReplyContext &c);
QByteArray status(char status, const QString &message, qint64 now); // {"STATUS":{...}} alone
} // namespace SimAntminerReplies
