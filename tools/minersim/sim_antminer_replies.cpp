/*
 * Builds the compact JSON replies that a simulated miner of this kind sends for stats, pools and
 * version, plus a bare status reply. Each reply wraps a STATUS object, and every reply except the
 * bare one also carries an INFO object, around its payload. All values come from the
 * SimReplyContext: the miner's profile, its live state, the current time and the seconds elapsed.
 * While the state says the miner is sleeping, hash rates read zero and fans turn at a quarter of
 * their speed.
 */
#include "sim_replies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SimAntminerReplies {

namespace {

// Antminer JSON replies carry their status as one object, with the time as text.
QJsonObject statusObject(char status, const QString &message, qint64 now) {
    // WHEN is the time written as decimal text, and STATUS is a one-letter string, so 'S' becomes
    // "S".
    return QJsonObject{{"STATUS", QString(QLatin1Char(status))},
                       {"WHEN", QString::number(now)},
                       {"Msg", message},
                       {"api_version", "1.0.0"}};
}

QJsonObject info(const SimReplyContext &c) {
    return QJsonObject{{"miner_version", c.state.firmwareVersion},
                       {"CompileTime", "Fri Mar 18 14:02:11 CST 2022"},
                       {"type", c.profile.model}};
}

QJsonArray intArray(const QList<int> &values) {
    QJsonArray array;
    for (int v : values)
        array.append(v);
    return array;
}

// Every hash rate in these replies passes through here, so a sleeping miner reports 0 everywhere.
double rate(const SimReplyContext &c, double value) {
    return c.state.sleeping ? 0.0 : value;
}

QByteArray document(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Formats seconds as H:MM:SS with the hours unpadded: 9 gives "0:00:09" and 3725 gives "1:02:05".
QString lastShareTime(qint64 seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QByteArray stats(const SimReplyContext &c) {
    const SimMinerProfile &p = c.profile;
    QJsonArray chains;
    // There is one chain object per row of chipTemps, and the ideal and 5 s rates are split evenly
    // across the chains, e.g. 3 chains and 90 GH/s give 30 each. The loop does not run for an
    // empty list, so the division never sees zero. value(i) gives an empty serial for a chain with
    // no serial listed.
    for (int i = 0; i < p.chipTemps.size(); ++i) {
        QList<int> pcb;
        // Board temperatures are each chip reading less 15, and the same list serves both temp_pic
        // and temp_pcb.
        for (int t : p.chipTemps[i])
            pcb << t - 15;
        chains.append(QJsonObject{{"index", i},
                                  {"freq_avg", p.frequency},
                                  {"rate_ideal", rate(c, p.rateIdeal / p.chipTemps.size())},
                                  {"rate_real", rate(c, p.rate5s / p.chipTemps.size())},
                                  {"asic_num", 76},
                                  {"temp_pic", intArray(pcb)},
                                  {"temp_pcb", intArray(pcb)},
                                  {"temp_chip", intArray(p.chipTemps[i])},
                                  {"hw", 0},
                                  {"eeprom_loaded", true},
                                  {"sn", p.chainSerials.value(i)},
                                  {"hwp", 0.0}});
    }
    QList<int> fans;
    for (int rpm : p.fans)
        fans << (c.state.sleeping ? rpm / 4 : rpm);
    // miner-mode comes from the state's workMode text; toInt gives 0 when that text is not a
    // number.
    const QJsonObject stat{{"elapsed", c.elapsed},
                           {"rate_5s", rate(c, p.rate5s)},
                           {"rate_30m", rate(c, p.rateAvg)},
                           {"rate_avg", rate(c, p.rateAvg)},
                           {"rate_ideal", rate(c, p.rateIdeal)},
                           {"rate_unit", "GH/s"},
                           {"ambient_temp", p.ambientTemp},
                           {"chain_num", chains.size()},
                           {"fan_num", fans.size()},
                           {"fan", intArray(fans)},
                           {"hwp_total", 0.0},
                           {"miner-mode", c.state.workMode.toInt()},
                           {"freq-level", 100},
                           {"chain", chains}};
    return document({{"STATUS", statusObject('S', QStringLiteral("stats"), c.now)},
                     {"INFO", info(c)},
                     {"STATS", QJsonArray{stat}}});
}

QByteArray pools(const SimReplyContext &c) {
    QJsonArray list;
    // Share counters grow by one per elapsed minute, on the first pool only; every other pool
    // stays at zero.
    const qint64 minutes = c.elapsed / 60;
    for (int i = 0; i < c.state.pools.size(); ++i) {
        const SimPoolSlot &pool = c.state.pools[i];
        // The other counters are fixed fractions of accepted, using integer division. Accepted
        // 4000 gives getworks 500, rejected 8, discarded 2000, stale 4 and diffa 4000 × 65536.
        // lstime reads 0:00:09 for the first pool of an awake miner and 0:00:00 otherwise.
        const qint64 accepted = i == 0 ? c.profile.acceptedBase + minutes : 0;
        list.append(QJsonObject{{"index", i},
                                {"url", pool.url},
                                {"user", pool.user},
                                {"status", "Alive"},
                                {"priority", i},
                                {"getworks", accepted / 8},
                                {"accepted", accepted},
                                {"rejected", accepted / 500},
                                {"discarded", accepted / 2},
                                {"stale", accepted / 1000},
                                {"diff", "65.5K"},
                                {"diff1", 0},
                                {"diffa", accepted * 65536.0},
                                {"diffr", 0.0},
                                {"diffs", 0.0},
                                {"lsdiff", 65536.0},
                                {"lstime", i == 0 && !c.state.sleeping ? lastShareTime(9) : lastShareTime(0)}});
    }
    return document(
        {{"STATUS", statusObject('S', QStringLiteral("pools"), c.now)}, {"INFO", info(c)}, {"POOLS", list}});
}

QByteArray version(const SimReplyContext &c) {
    const QJsonObject version{{"API", "1.0.0"},
                              {"Miner", c.state.firmwareVersion},
                              {"CompileTime", "Fri Mar 18 14:02:11 CST 2022"},
                              {"Type", c.profile.model}};
    return document({{"STATUS", statusObject('S', QStringLiteral("version"), c.now)},
                     {"INFO", info(c)},
                     {"VERSION", QJsonArray{version}}});
}

// The reply holds only a STATUS object, with no INFO, for answers that carry no payload.
QByteArray status(char status, const QString &message, qint64 now) {
    return document({{"STATUS", statusObject(status, message, now)}});
}

} // namespace SimAntminerReplies
