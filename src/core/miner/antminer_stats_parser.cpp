/*
 * Turns a miner's JSON replies to the stats and pools commands into the text fields of a
 * MachineLogModel. fillStats parses the reply and checks its whole shape through the helpers in
 * the anonymous namespace, which throw std::invalid_argument on a mismatch, and writes the record
 * only after every read has passed, so a stats reply that fails leaves the record as it was.
 * fillPools instead writes each pool field as soon as it reads it and turns any thrown exception
 * into PoolsResult::error. The summary functions reduce the chip temperature and fan lists to
 * text.
 */
#include "antminer_stats_parser.h"

#include "app/miner_json.h"
#include "miner/parse_machine_log_utils.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace {

// An Antminer at full fan speed turns 6000 revolutions per minute.
constexpr double fullFanSpeed = 6000.0;

// Every shape error carries this prefix, including those raised while reading the pools reply,
// where fillPools catches them and the prefix ends up in PoolsResult::error.
[[noreturn]] void shapeError(const std::string &what) {
    throw std::invalid_argument("Antminer stats: " + what);
}

// A missing member and a member of another kind give the same error.
const MinerJson &objectMember(const MinerJson &parent, QStringView name) {
    const MinerJson *value = parent.member(name);
    if (!value || !value->isObject())
        shapeError(name.toString().toStdString() + " is not an object");
    return *value;
}

// "Taken as text": absent when missing or null, an error when present but not text.
std::optional<QString> textMember(const MinerJson &parent, QStringView name) {
    const MinerJson *value = parent.member(name);
    if (!value || value->isNull())
        return std::nullopt;
    // A number written where text is expected throws rather than being converted.
    if (!value->isString())
        shapeError(name.toString().toStdString() + " is not text");
    return value->text();
}

// "Text form": the value as the miner wrote it, "null" when missing.
QString textFormMember(const MinerJson &parent, QStringView name) {
    const MinerJson *value = parent.member(name);
    return value ? value->textForm() : QStringLiteral("null");
}

const MinerJson &numberMember(const MinerJson &parent, QStringView name) {
    const MinerJson *value = parent.member(name);
    if (!value || !value->isNumber())
        shapeError(name.toString().toStdString() + " is missing or not a number");
    return *value;
}

// Both ends are inclusive: -1000000 and 1000000 are accepted, 1000001 is not.
constexpr qint64 maxReading = 1000000;

// A missing member arrives here as nullptr and fails as "not a list", so every chain needs a
// temp_chip list and the stats a fan list; an empty list passes and yields no numbers.
QList<qint64> wholeNumbers(const MinerJson *list, const char *what) {
    if (!list || !list->isArray())
        shapeError(std::string(what) + " is not a list");
    QList<qint64> numbers;
    numbers.reserve(qsizetype(list->items().size()));
    for (const MinerJson &item : list->items()) {
        const std::optional<qint64> number = item.toWholeNumber();
        if (!number)
            shapeError(std::string(what) + " entry " + item.textForm().toStdString() + " is not a whole number");
        // Temperatures and fan speeds beyond this are no readings, and their sums must stay exact.
        if (*number < -maxReading || *number > maxReading)
            shapeError(std::string(what) + " entry " + item.textForm().toStdString() + " is out of range");
        numbers << *number;
    }
    return numbers;
}

// Written where a summary has nothing to report; unlike an absent optional, the record field is
// then set to empty text.
QString emptyText() {
    return QStringLiteral("");
}

} // namespace

// Only INFO is checked, not STATUS or STATS, so a reply accepted here can still throw in
// fillStats.
bool AntminerStatsParser::isAntminerStats(const QString &statsReply) {
    try {
        const MinerJson document = MinerJson::parse(statsReply);
        const MinerJson *info = document.member(u"INFO");
        return info && !info->isNull();
    } catch (const std::invalid_argument &) {
        return false;
    }
}

void AntminerStatsParser::fillStats(MachineLogModel &record, const QString &statsReply, Mode mode) {
    const MinerJson document = MinerJson::parse(statsReply);
    if (!document.isObject())
        shapeError("the reply is not an object");

    const MinerJson &status = objectMember(document, u"STATUS");
    const std::optional<QString> statusText = textMember(status, u"STATUS");
    const std::optional<QString> when = textMember(status, u"WHEN");
    const MinerJson &info = objectMember(document, u"INFO");
    const std::optional<QString> ver = textMember(info, u"miner_version");
    const std::optional<QString> type = textMember(info, u"type");

    // Only the first STATS item is read; any later items are ignored.
    const MinerJson *statsList = document.member(u"STATS");
    if (!statsList || !statsList->isArray() || statsList->items().empty() || !statsList->items().front().isObject())
        shapeError("STATS is empty");
    const MinerJson &stats = statsList->items().front();
    const MinerJson *chains = stats.member(u"chain");
    if (!chains || !chains->isArray() || chains->items().empty())
        shapeError("no chain");

    // The serial comes from the first chain alone, while the temperatures below come from every
    // chain.
    const MinerJson &firstChain = chains->items().front();
    std::optional<QString> dna;
    // In a scan dna is always set, to the text form of sn or to the text "null"; in a detail
    // refresh it stays absent when sn is missing or JSON null.
    if (mode == Mode::Scan) {
        dna = firstChain.isObject() ? textFormMember(firstChain, u"sn") : QStringLiteral("null");
    } else if (const MinerJson *sn = firstChain.member(u"sn"); sn && !sn->isNull()) {
        dna = sn->textForm();
    }

    // Each chain's list is kept apart for mtmax and also appended to one flat list for tmax and
    // tavg: chains [60, 70] and [65] give tmax "70", tavg "65" and mtmax "70 65".
    QList<QList<qint64>> chainTemperatures;
    QList<qint64> allTemperatures;
    for (const MinerJson &chain : chains->items()) {
        chainTemperatures << wholeNumbers(chain.member(u"temp_chip"), "temp_chip");
        allTemperatures << chainTemperatures.last();
    }
    const QList<qint64> fans = wholeNumbers(stats.member(u"fan"), "fan");
    // rate_ideal and rate_avg are stored converted by gigaToTera, while rate_5s below is only
    // checked and kept as written.
    const QString rateIdeal =
        ParseMachineLogUtils::gigaToTera(numberMember(stats, u"rate_ideal").toDouble(), "rate_ideal");
    const MinerJson &rate5sValue = numberMember(stats, u"rate_5s");
    ParseMachineLogUtils::requireHashRate(rate5sValue.toDouble(), "rate_5s");
    const QString rate5s = rate5sValue.textForm(); // stored as the miner sent it
    const QString rateAvg = ParseMachineLogUtils::gigaToTera(numberMember(stats, u"rate_avg").toDouble(), "rate_avg");

    record.status = statusText;
    record.when = when;
    record.ver = ver;
    record.type = type;
    record.dna = dna;
    record.elapsed = textFormMember(stats, u"elapsed");
    record.temp = textFormMember(stats, u"ambient_temp");
    record.tmax = calculateTempMaxAntminer(allTemperatures);
    record.tavg = calculateTempAvgAntminer(allTemperatures);
    record.mtmax = parseMaxTempAntminer(chainTemperatures);
    // Fans beyond the fourth get no field but still count in fanr and fanstatus; missing ones get
    // empty text, so fans [5880, 6000] leave fan3 and fan4 "".
    std::optional<QString> *fanFields[] = {&record.fan1, &record.fan2, &record.fan3, &record.fan4};
    for (qsizetype i = 0; i < 4; ++i)
        *fanFields[i] = i < fans.size() ? QString::number(fans[i]) : emptyText();
    record.fanr = calculateFanRAntminer(fans);
    record.fanstatus = parseFanStatusAntminer(fans);
    record.ghsspd = rateIdeal;
    record.ghsmm = rate5s;
    record.ghsavg = rateAvg;
    // Taken from the local clock at parse time, not from the reply's WHEN.
    record.updateAt = QDateTime::currentMSecsSinceEpoch();
}

AntminerStatsParser::PoolsResult AntminerStatsParser::fillPools(MachineLogModel &record, const QString &poolsReply,
                                                                Mode mode) {
    PoolsResult result;
    // Returns with neither users nor error set, and no pool field of the record changed.
    if (poolsReply.isEmpty())
        return result;
    // References into the record, so the loop below can write pool n's fields by index.
    struct PoolFields {
        std::optional<QString> &url, &accepted, &rejected, &stale, &lastShareTime;
        std::optional<qint64> &stratumActive;
    };
    const PoolFields pools[] = {
        {record.pool1Url, record.pool1Accepted, record.pool1Rejected, record.pool1Stale, record.pool1LastShareTime,
         record.pool1StratumActive},
        {record.pool2Url, record.pool2Accepted, record.pool2Rejected, record.pool2Stale, record.pool2LastShareTime,
         record.pool2StratumActive},
        {record.pool3Url, record.pool3Accepted, record.pool3Rejected, record.pool3Stale, record.pool3LastShareTime,
         record.pool3StratumActive},
    };
    try {
        const MinerJson document = MinerJson::parse(poolsReply);
        const MinerJson *list = document.member(u"POOLS");
        if (!list || !list->isArray())
            shapeError("POOLS is not a list");
        // Only the first three entries are read. With two, pools 1 and 2 are filled and the
        // out_of_range error names pool 3 as missing.
        for (size_t n = 0; n < 3; ++n) {
            if (n >= list->items().size())
                throw std::out_of_range("RangeError: POOLS has " + std::to_string(list->items().size()) +
                                        " pools, pool " + std::to_string(n + 1) + " is missing");
            const MinerJson &pool = list->items()[n];
            if (!pool.isObject())
                shapeError("pool " + std::to_string(n + 1) + " is not an object");
            // Each field is set as soon as it is read, so a later failure keeps what came before.
            pools[n].url = textMember(pool, u"url");
            // Users go only into the result, never into the record.
            result.users[n] = textMember(pool, u"user");
            pools[n].accepted = textFormMember(pool, u"accepted");
            pools[n].rejected = textFormMember(pool, u"rejected");
            pools[n].stale = textFormMember(pool, u"stale");
            pools[n].lastShareTime = textMember(pool, u"lstime");
            pools[n].stratumActive = (mode == Mode::Scan || n == 0) ? 1 : 0;
        }
    } catch (const std::exception &error) {
        result.error = QString::fromStdString(error.what());
    }
    return result;
}

QString AntminerStatsParser::calculateTempMaxAntminer(const QList<qint64> &temperatures) {
    if (temperatures.isEmpty())
        return emptyText();
    return QString::number(*std::max_element(temperatures.begin(), temperatures.end()));
}

QString AntminerStatsParser::calculateTempAvgAntminer(const QList<qint64> &temperatures) {
    if (temperatures.isEmpty())
        return emptyText();
    const qint64 sum = std::accumulate(temperatures.begin(), temperatures.end(), qint64(0));
    // For [60, 61] the sum 121 divided by 2 gives "60".
    return QString::number(sum / temperatures.size()); // whole-number division, cut towards zero
}

// One chain with an empty list empties the whole result even when other chains have readings:
// [[70], []] gives "".
QString AntminerStatsParser::parseMaxTempAntminer(const QList<QList<qint64>> &chainTemperatures) {
    QStringList maxima;
    for (const QList<qint64> &chain : chainTemperatures) {
        if (chain.isEmpty())
            return emptyText();
        maxima << QString::number(*std::max_element(chain.begin(), chain.end()));
    }
    return maxima.isEmpty() ? emptyText() : maxima.join(QLatin1Char(' '));
}

// The mean of all fans as a share of full speed, capped at 100: fans 5880 and 6000 average 5940,
// giving "99%"; a mean of 6600 would be 110 and gives "100%".
QString AntminerStatsParser::calculateFanRAntminer(const QList<qint64> &fanSpeeds) {
    if (fanSpeeds.isEmpty())
        return emptyText();
    const double average =
        double(std::accumulate(fanSpeeds.begin(), fanSpeeds.end(), qint64(0))) / double(fanSpeeds.size());
    const double percent = std::min(average / fullFanSpeed * 100.0, 100.0);
    return QString::number(qint64(std::round(percent))) + QLatin1Char('%'); // std::round: ties away from zero
}

// Any speed below 1, zero or negative, counts as failed: [6000, 0] gives "NORMAL FAILED".
QString AntminerStatsParser::parseFanStatusAntminer(const QList<qint64> &fanSpeeds) {
    QStringList states;
    for (qint64 speed : fanSpeeds)
        states << (speed < 1 ? QStringLiteral("FAILED") : QStringLiteral("NORMAL"));
    return states.isEmpty() ? emptyText() : states.join(QLatin1Char(' '));
}
