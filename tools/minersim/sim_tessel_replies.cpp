/*
 * Renders a Tessel miner's API replies from a SimReplyContext, in both the bracketed plain-text
 * form and compact JSON. moduleItems builds the long tag list once, and both estats and statsJson
 * embed it. The sleep, LED and Q905 helpers change individual values, so one state change shows up
 * the same way in every reply. The JSON replies share one STATUS object layout and end with
 * "id":1.
 */
#include "sim_replies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace SimTesselReplies {

namespace {

// Appears both in every JSON Description and in the version reply's CGMiner field.
const char cgminerVersion[] = "4.11.1";

bool isQ905(const SimReplyContext &c) {
    return c.profile.kind == SimMinerKind::TesselQ905;
}

// Space-separated with no trailing space: {70, 72, 68} gives "70 72 68"; an empty list gives an
// empty string.
QByteArray joined(const QList<int> &values) {
    QByteArray text;
    for (int v : values)
        text += (text.isEmpty() ? "" : " ") + QByteArray::number(v);
    return text;
}

QByteArray fixed2(double value) {
    return QByteArray::number(value, 'f', 2);
}

// Asleep, the boards stop hashing and the fans idle.
double rate(const SimReplyContext &c, double value) {
    return c.state.sleeping ? 0.0 : value;
}

// Asleep, every fan reading drops to a quarter, so 4800 rpm reads as 1200.
int fanSpeed(const SimReplyContext &c, int rpm) {
    return c.state.sleeping ? rpm / 4 : rpm;
}

// The idle wording differs by board, with an underscore on Q905; the trailing space after "3" is
// part of the value.
QByteArray systemStatus(const SimReplyContext &c) {
    QByteArray work = "In Work";
    if (c.state.sleeping)
        work = isQ905(c) ? "In_Idle" : "In Idle";
    return "Work: " + work + ", Hash Board: 3 ";
}

// SoftOFF is "0" while awake and, when asleep, "4" on Q905 or "5" on ordinary boards.
QByteArray softOff(const SimReplyContext &c) {
    if (!c.state.sleeping)
        return "0";
    return isQ905(c) ? "4" : "5";
}

// LED on reads "170" on Q905 and "1" on ordinary boards; both estats and ledState use this.
QByteArray ledValue(const SimReplyContext &c) {
    if (!c.state.ledOn)
        return "0";
    return isQ905(c) ? "170" : "1";
}

// The bracketed items after "MM ID0=", in the order the boards report them.
QByteArray moduleItems(const SimReplyContext &c) {
    const SimMinerProfile &p = c.profile;
    QList<int> chipMax, chipAvg, allChips;
    // Needs at least one chip per chain and at least one fan, since max_element is dereferenced
    // and the averages divide by the counts. Averages use integer division, so chips 70, 71, 72,
    // 74 average to 71.
    for (const QList<int> &chips : p.chipTemps) {
        chipMax << *std::max_element(chips.begin(), chips.end());
        int sum = 0;
        for (int t : chips)
            sum += t;
        chipAvg << sum / int(chips.size());
        allChips << chips;
    }
    const int tmax = *std::max_element(allChips.begin(), allChips.end());
    int total = 0;
    for (int t : allChips)
        total += t;
    const int tavg = total / int(allChips.size());
    double fanSum = 0;
    for (int rpm : p.fans)
        fanSum += fanSpeed(c, rpm);
    // Mean rpm as a percentage of 6000, rounded and capped at 100: a 4800 mean gives 80%, and the
    // same fans asleep give 20%.
    const int fanPercent = std::min(100, int(fanSum / p.fans.size() / 6000.0 * 100.0 + 0.5));
    // The 5-second rate is split evenly over three boards regardless of how many chains the
    // profile holds; asleep each board shows 0.00.
    const double perBoard = rate(c, p.rate5s) / 3.0;

    // An ordered list rather than a map, because the tag order here is the order the text is
    // written in; the fan tags are inserted after TAvg.
    QList<QPair<QByteArray, QByteArray>> items = {
        {"Ver", c.state.firmwareVersion.toUtf8()},
        {"DNA", p.dna.toUtf8()},
        {"MEMFREE", QByteArray::number(p.memFree)},
        {"NETFAIL", "0 0 0 0 0 0 0 0"},
        {"SYSTEMSTATU", systemStatus(c)},
        {"Elapsed", QByteArray::number(c.elapsed)},
        {"BOOTBY", "0x04.00000000"},
        {"LW", QByteArray::number(c.elapsed * 37 + 1200)},
        {"MH", "0 0 0"},
        {"DHW", "0"},
        {"HW", "0"},
        {"DH", "1.284%"},
        {"Temp", QByteArray::number(p.ambientTemp)},
        {"TMax", QByteArray::number(tmax)},
        {"TAvg", QByteArray::number(tavg)},
    };
    for (int f = 0; f < p.fans.size(); ++f)
        items.append({"Fan" + QByteArray::number(f + 1), QByteArray::number(fanSpeed(c, p.fans[f]))});
    items += QList<QPair<QByteArray, QByteArray>>{
        {"FanR", QByteArray::number(fanPercent) + "%"},
        {"Vo", "296"},
        {"PS", "0 1215 1270 66 843 1270 863"},
        {"PLL0", "1340 3046 1587 6507"},
        {"PLL1", "1203 2897 1704 6676"},
        {"PLL2", "1410 3120 1523 6427"},
        {"GHSspd", fixed2(rate(c, p.rate5s))},
        {"DHspd", "1.284%"},
        {"GHSmm", fixed2(rate(c, p.rateIdeal))},
        {"GHSavg", fixed2(rate(c, p.rateAvg))},
        {"WU", fixed2(rate(c, p.rateAvg) * 13.9)},
        {"Freq", QByteArray::number(p.frequency) + ".00"},
        {"Led", ledValue(c)},
        {"MGHS", fixed2(perBoard) + " " + fixed2(perBoard) + " " + fixed2(perBoard)},
        {"MTmax", joined(chipMax)},
        {"MTavg", joined(chipAvg)},
        {"TA", "360"},
        {"Core", "A3206S"},
        {"CPU", p.cpu.toUtf8()},
        {"PING", QByteArray::number(p.ping)},
        {"POWS", "0"},
        {"EEPROM", "0 0 0"},
        {"HASHS", "0 0 0"},
        {"POOLS", "0 0 0"},
        {"SoftOFF", softOff(c)},
        {"ECHU", "0 0 0"},
        {"ECMM", "0"},
        {"SF0", "484 502 521 540"},
        {"SF1", "484 502 521 540"},
        {"SF2", "484 502 521 540"},
        {"PVT_T0", joined(p.chipTemps.value(0))},
        {"PVT_T1", joined(p.chipTemps.value(1))},
        {"PVT_T2", joined(p.chipTemps.value(2))},
        {"PVT_V0", "300 299 301 300"},
        {"PVT_V1", "299 300 300 301"},
        {"PVT_V2", "301 300 299 300"},
        {"MW", "3412 3398 3420"},
        {"MW0", "1 1 1 1"},
        {"MW1", "1 1 1 1"},
        {"MW2", "1 1 1 1"},
        {"CRC", "0 0 0"},
        {"FACOPTS0", "-5 0"},
        {"FACOPTS1", "-5 0"},
        {"FACOPTS2", "-5 0"},
        {"ATAOPTS0", "-5 0 1200"},
        {"ATAOPTS1", "-5 0 1200"},
        {"ATAOPTS2", "-5 0 1200"},
        {"ADJ", "1"},
        {"COP", "0 0 0"},
        {"MPO", "3310"},
        {"MVL", "87"},
        {"ATABD0", "500 500 500 500"},
        {"ATABD1", "500 500 500 500"},
        {"ATABD2", "500 500 500 500"},
        {"WORKMODE", c.state.workMode.toUtf8()},
        {"WORKLEVEL", c.state.workLevel.toUtf8()},
    };
    // An ordinary board started with a power level shows it among its start options.
    if (!isQ905(c) && c.state.workLevel != QLatin1String("0"))
        items.append({"OPTS", "--power-level " + c.state.workLevel.toUtf8()});

    // Items become "Tag[value]" joined by single spaces, for example "Ver[1246-87-...]
    // DNA[0201...]".
    QByteArray text;
    for (const auto &[tag, value] : items)
        text += (text.isEmpty() ? "" : " ") + tag + "[" + value + "]";
    return text;
}

// Status defaults to 'S'; only invalidJsonCommand passes 'E'.
QJsonObject jsonStatus(int code, const QString &message, qint64 now, char status = 'S') {
    return QJsonObject{{"STATUS", QString(QLatin1Char(status))},
                       {"When", now},
                       {"Code", code},
                       {"Msg", message},
                       {"Description", QStringLiteral("cgminer %1").arg(QLatin1String(cgminerVersion))}};
}

QByteArray document(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// The status line's trailing '|' is chopped so the Description field can follow before the
// "|STATS=" section, giving "...,Msg=CGMiner stats,Description=cgminer 4.11.1|STATS=0,...".
QByteArray estats(const SimReplyContext &c) {
    return SimStatusText::line('S', 70, QStringLiteral("CGMiner stats"), c.now).chopped(1) + ",Description=cgminer " +
           cgminerVersion + "|STATS=0,ID=TS0,Elapsed=" + QByteArray::number(c.elapsed) +
           ",Calls=0,Wait=0.000000,Max=0.000000,Min=99999999.000000,MM ID0=" + moduleItems(c) +
           ",MM Count=1,Smart Speed=1|";
}

// Carries the same tag text as estats, held as one string under "MM ID0".
QByteArray statsJson(const SimReplyContext &c) {
    const QJsonObject stats{
        {"STATS", 0},  {"ID", "TS0"}, {"Elapsed", c.elapsed}, {"Calls", 0},
        {"Wait", 0.0}, {"Max", 0.0},  {"Min", 99999999.0},    {"MM ID0", QString::fromUtf8(moduleItems(c))}};
    return document({{"STATUS", QJsonArray{jsonStatus(70, QStringLiteral("CGMiner stats"), c.now)}},
                     {"STATS", QJsonArray{stats}},
                     {"id", 1}});
}

// Reads the state's firmware, not the profile's, so a stamped upgrade shows here. VERSION is
// everything from the third dash part on: "1246-87-23060701_4ec6bb0_61407fa" gives
// "23060701_4ec6bb0_61407fa".
QByteArray version(const SimReplyContext &c) {
    const QString firmware = c.state.firmwareVersion;
    const QJsonObject version{{"CGMiner", QLatin1String(cgminerVersion)},
                              {"API", "3.7"},
                              {"STM8", "20.08.01"},
                              {"PROD", QStringLiteral("Tessel ") + c.profile.model},
                              {"MODEL", c.profile.model},
                              {"HWTYPE", isQ905(c) ? "MM5v1_Q905" : "MM4v2_X3"},
                              {"SWTYPE", "MM314"},
                              {"VERSION", firmware.section(QLatin1Char('-'), 2)},
                              {"LOADER", "d0d779de.00"},
                              {"DNA", c.profile.dna},
                              {"MAC", c.profile.mac},
                              {"UPAPI", "2"}};
    return document({{"STATUS", QJsonArray{jsonStatus(22, QStringLiteral("CGMiner versions"), c.now)}},
                     {"VERSION", QJsonArray{version}},
                     {"id", 1}});
}

QByteArray pools(const SimReplyContext &c) {
    QJsonArray list;
    // Only slot 0 accumulates shares, one per minute since boot: acceptedBase 1000 with 600 s
    // elapsed gives 1010 accepted, 126 getworks, 2 rejected, 1 stale, 23230 works and 505
    // discarded.
    const int minutes = int(c.elapsed / 60);
    for (int slot = 0; slot < c.state.pools.size(); ++slot) {
        const SimPoolSlot &pool = c.state.pools[slot];
        // Slot 0 is the active stratum unless the miner sleeps; other slots never report activity.
        const bool active = slot == 0 && !c.state.sleeping;
        const int accepted = slot == 0 ? c.profile.acceptedBase + minutes : 0;
        // The host is the text after "//", such as "btc.pool.invalid:3333"; a URL without "//"
        // yields an empty host.
        const QString host = pool.url.section(QLatin1String("//"), 1);
        list.append(QJsonObject{{"POOL", slot},
                                {"URL", pool.url},
                                {"Status", "Alive"},
                                {"Priority", slot},
                                {"Quota", 1},
                                {"Long Poll", "N"},
                                {"Getworks", accepted / 8},
                                {"Accepted", accepted},
                                {"Rejected", slot == 0 ? accepted / 400 : 0},
                                {"Works", accepted * 23},
                                {"Discarded", accepted / 2},
                                {"Stale", slot == 0 ? accepted / 900 : 0},
                                {"Get Failures", 0},
                                {"Remote Failures", 0},
                                {"User", pool.user},
                                {"Last Share Time", active ? c.now - 7 : 0},
                                {"Diff1 Shares", 0},
                                {"Proxy Type", ""},
                                {"Proxy", ""},
                                {"Difficulty Accepted", accepted * 65536.0},
                                {"Difficulty Rejected", 0.0},
                                {"Difficulty Stale", 0.0},
                                {"Last Share Difficulty", active ? 65536.0 : 0.0},
                                {"Work Difficulty", 65536.0},
                                {"Has Stratum", true},
                                {"Stratum Active", active},
                                {"Stratum URL", active ? host : QString()},
                                {"Stratum Difficulty", 65536.0},
                                {"Has Vmask", true},
                                {"Has GBT", false},
                                {"Best Share", 2147483648.0},
                                {"Pool Rejected%", 0.25},
                                {"Pool Stale%", 0.0},
                                {"Bad Work", 0},
                                {"Current Block Height", 848123},
                                {"Current Block Version", 536870912}});
    }
    // The message counts the slots listed, for example "3 Pool(s)".
    return document({{"STATUS", QJsonArray{jsonStatus(7, QStringLiteral("%1 Pool(s)").arg(list.size()), c.now)}},
                     {"POOLS", list},
                     {"id", 1}});
}

// Fields go in the order mode, address, mask, gateway, taken as they stand from the state.
QByteArray networkSettings(const SimReplyContext &c) {
    return SimStatusText::setInfo(
        QStringLiteral("IP[%1 %2 %3 %4]").arg(c.state.ipMode, c.state.ip, c.state.mask, c.state.gateway), c.now);
}

// Reuses ledValue, so a lit Q905 answers LED[170] and an ordinary board LED[1].
QByteArray ledState(const SimReplyContext &c) {
    return SimStatusText::setInfo(QStringLiteral("LED[%1]").arg(QString::fromLatin1(ledValue(c))), c.now);
}

// Only a STATUS section with 'E' and code 14 is sent, with no data section.
QByteArray invalidJsonCommand(qint64 now) {
    return document({{"STATUS", QJsonArray{jsonStatus(14, QStringLiteral("Invalid command"), now, 'E')}}, {"id", 1}});
}

} // namespace SimTesselReplies
