#pragma once

#include "model/machine_log_model.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

// Fills a machine record from an Antminer's JSON replies to {"command":"stats"} and
// {"command":"pools"}. Numbers copied into the record keep the form the miner wrote them in.
class AntminerStatsParser {
public:
    // The scan and the detail refresh read a few values differently.
    enum class Mode { Scan, DetailRefresh };

    struct PoolsResult {
        std::array<std::optional<QString>, 3> users; // user of pools 1..3; absent when not read
        std::optional<QString> error;                // set when the reply did not fit; the fields read before stay
    };

    // True when the reply is a JSON object whose "INFO" member is present and not null. Anything
    // else, a text that is not JSON included, is not an Antminer's stats reply.
    static bool isAntminerStats(const QString &statsReply);

    // Sets status, when, ver, type, dna, elapsed, temp, tmax, tavg, mtmax, fan1..fan4, fanr,
    // fanstatus, ghsspd, ghsmm, ghsavg and updateAt. Throws std::invalid_argument when the reply has
    // another shape (not JSON, STATUS not an object, STATS empty, no chain, a missing rate, a fan or
    // chip temperature that is not a whole number, a text value that is not text).
    static void fillStats(MachineLogModel &record, const QString &statsReply, Mode mode);

    // Sets the url, accepted, rejected, stale, last share time and stratum flag of pools 1 to 3 (the
    // flags: 1, 1, 1 in a scan; 1, 0, 0 in a detail refresh) and reports the three users. An empty
    // reply sets nothing. A reply with fewer than three pools or a member of another kind ends the
    // reading with `error` set; the caller logs it with its own prefix.
    static PoolsResult fillPools(MachineLogModel &record, const QString &poolsReply, Mode mode);

    // The summaries of chip temperatures and fan speeds. Each gives the empty text for an empty list.
    static QString calculateTempMaxAntminer(const QList<qint64> &temperatures);
    static QString calculateTempAvgAntminer(const QList<qint64> &temperatures);
    static QString parseMaxTempAntminer(const QList<QList<qint64>> &chainTemperatures);
    static QString calculateFanRAntminer(const QList<qint64> &fanSpeeds);
    static QString parseFanStatusAntminer(const QList<qint64> &fanSpeeds);
};
