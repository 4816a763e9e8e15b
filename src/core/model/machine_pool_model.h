/*
 * Declares the pool record read from a Tessel pools reply; its fields are generated from the
 * RIGWELL_MACHINE_POOL_FIELDS list below. Each entry gives a kind (TEXT or FLAG), the C++ field
 * name and the reply's member name. The source expands the same list again to read, write and
 * print every field, so adding one entry updates all of them. Text fields start as "null" and
 * flags as absent, which is what reading gives for a missing member.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

// Used here only through const references, so a forward declaration is enough; the full type is
// needed where fromMinerJson is defined.
class MinerJson;

// One pool of a Tessel pools reply: X(kind, field, member) in declared order; kind TEXT or FLAG.
#define RIGWELL_MACHINE_POOL_FIELDS(X)                                                                                 \
    X(TEXT, pool, "POOL")                                                                                              \
    X(TEXT, url, "URL")                                                                                                \
    X(TEXT, status, "Status")                                                                                          \
    X(TEXT, priority, "Priority")                                                                                      \
    X(TEXT, quota, "Quota")                                                                                            \
    X(TEXT, longPoll, "Long Poll")                                                                                     \
    X(TEXT, getworks, "Getworks")                                                                                      \
    X(TEXT, accepted, "Accepted")                                                                                      \
    X(TEXT, rejected, "Rejected")                                                                                      \
    X(TEXT, works, "Works")                                                                                            \
    X(TEXT, discarded, "Discarded")                                                                                    \
    X(TEXT, stale, "Stale")                                                                                            \
    X(TEXT, getFailures, "Get Failures")                                                                               \
    X(TEXT, remoteFailures, "Remote Failures")                                                                         \
    X(TEXT, user, "User")                                                                                              \
    X(TEXT, lastShareTime, "Last Share Time")                                                                          \
    X(TEXT, diff1Shares, "Diff1 Shares")                                                                               \
    X(TEXT, proxyType, "Proxy Type")                                                                                   \
    X(TEXT, proxy, "Proxy")                                                                                            \
    X(TEXT, difficultyAccepted, "Difficulty Accepted")                                                                 \
    X(TEXT, difficultyRejected, "Difficulty Rejected")                                                                 \
    X(TEXT, difficultyStale, "Difficulty Stale")                                                                       \
    X(TEXT, lastShareDifficulty, "Last Share Difficulty")                                                              \
    X(TEXT, workDifficulty, "Work Difficulty")                                                                         \
    X(FLAG, hasStratum, "Has Stratum")                                                                                 \
    X(FLAG, stratumActive, "Stratum Active")                                                                           \
    X(TEXT, stratumUrl, "Stratum URL")                                                                                 \
    X(TEXT, stratumDifficulty, "Stratum Difficulty")                                                                   \
    X(FLAG, hasVmask, "Has Vmask")                                                                                     \
    X(FLAG, hasGbt, "Has GBT")                                                                                         \
    X(TEXT, bestShare, "Best Share")                                                                                   \
    X(TEXT, poolRejected, "Pool Rejected%")                                                                            \
    X(TEXT, poolStale, "Pool Stale%")                                                                                  \
    X(TEXT, badWork, "Bad Work")                                                                                       \
    X(TEXT, currentBlockHeight, "Current Block Height")                                                                \
    X(TEXT, currentBlockVersion, "Current Block Version")

// Every text field is the text form of its member (numbers as the miner wrote them, "null" when
// the member is absent); the four flags stay absent when their member is.
struct MachinePoolModel {
// The kind token is pasted onto these names to pick a type: TEXT gives QString and FLAG gives
// std::optional<bool>. Any other kind pastes to an undefined name and fails to compile.
#define RIGWELL_POOL_TYPE_TEXT QString
#define RIGWELL_POOL_TYPE_FLAG std::optional<bool>
// Default initializers are pasted the same way. Text starts as the string "null", so a
// default-built pool equals one read from an empty object.
#define RIGWELL_POOL_DEFAULT_TEXT                                                                                      \
    { QStringLiteral("null") }
#define RIGWELL_POOL_DEFAULT_FLAG                                                                                      \
    {}
// Example: X(TEXT, pool, "POOL") expands to QString pool { QStringLiteral("null") }; and X(FLAG,
// hasGbt, "Has GBT") expands to std::optional<bool> hasGbt {};. The member name is unused here.
#define RIGWELL_DECLARE_POOL_FIELD(kind, field, key) RIGWELL_POOL_TYPE_##kind field RIGWELL_POOL_DEFAULT_##kind;
    // The helper macros are undefined right after the expansion, while the field list itself stays
    // defined for the source file to expand.
    RIGWELL_MACHINE_POOL_FIELDS(RIGWELL_DECLARE_POOL_FIELD)
#undef RIGWELL_DECLARE_POOL_FIELD
#undef RIGWELL_POOL_DEFAULT_FLAG
#undef RIGWELL_POOL_DEFAULT_TEXT
#undef RIGWELL_POOL_TYPE_FLAG
#undef RIGWELL_POOL_TYPE_TEXT

    // Both throw std::invalid_argument when a flag holds something other than true, false or null.
    static MachinePoolModel fromJson(const QJsonObject &json);
    // Requires an object, otherwise it throws. Each member is looked up by its reply name, and
    // text members take MinerJson's textForm.
    static MachinePoolModel fromMinerJson(const MinerJson &object);

    // Walks the "POOLS" list of a pools reply in order and hands each pool to `apply`. Throws
    // std::invalid_argument when the reply is not JSON, has no "POOLS" list or an element cannot be
    // read; the pools handed over before the failure stay applied.
    static void readReply(const QString &reply, const std::function<void(const MachinePoolModel &)> &apply);

    // Writes every field under its reply member name, with texts always as strings. A pool read
    // from JSON with numbers therefore writes them back as strings.
    QJsonObject toJson() const;
    // The log form uses the C++ field names, not the reply member names, in list order.
    QString toString() const;
    // A missing text member and one holding the string "null" read the same, so they compare
    // equal.
    bool operator==(const MachinePoolModel &other) const = default;
};
