/*
 * Runs a farm of simulated miners on loopback addresses. start() builds a SimFarmCore from the
 * options, counts the addresses that need listeners and checks that count against the process's
 * file-descriptor limit. It then makes between 1 and 16 SimEventLoops, binds each miner's sockets,
 * hands them to the loops in turn, and starts the loops only once every address listens. The loops
 * and the farm's query methods share the core, and every read or write of a miner holds the core's
 * mutex. stop() stops and drops the loops and closes the listeners held for absent addresses.
 * plannedStates() builds a separate core from the same options without opening any sockets.
 */
#include "sim_farm.h"

#include "sim_event_loop.h"
#include "sim_farm_core.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

// One row of the name table. The same table serves lookups in both directions and the list of
// names.
struct FaultName {
    SimFault fault;
    const char *name;
};

// Includes None so that simFaultName(None) gives "none"; simFaultNames() leaves that row out.
constexpr FaultName faultNames[] = {
    {SimFault::None, "none"},
    {SimFault::Silent, "silent"},
    {SimFault::OneCharThenClose, "one-char"},
    {SimFault::Garbage, "garbage"},
    {SimFault::InvalidUtf8, "invalid-utf8"},
    {SimFault::HugeReply, "huge"},
    {SimFault::EndlessReply, "endless"},
    {SimFault::SlowTrickle, "trickle"},
    {SimFault::Refuse, "refuse"},
    {SimFault::Absent, "absent"},
};

// Lifts the soft descriptor limit to the hard one; returns the limit in force.
qint64 raiseDescriptorLimit() {
    // If getrlimit fails, 1024 is reported as the limit and nothing is raised.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        // The result of setrlimit is not checked. The limit is read again so the caller gets the
        // value actually in force, whether or not raising it worked.
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    // An unlimited soft limit maps to the largest qint64, so no farm size can exceed it.
    return limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<qint64>::max() : qint64(limit.rlim_cur);
}

} // namespace

// Linear scan of the table. A value that is not in the table gives an empty string.
QString simFaultName(SimFault fault) {
    for (const FaultName &entry : faultNames)
        if (entry.fault == fault)
            return QString::fromLatin1(entry.name);
    return {};
}

// Exact, case-sensitive match against the table's names. Any other text gives nullopt.
std::optional<SimFault> simFaultFromName(const QString &name) {
    for (const FaultName &entry : faultNames)
        if (name == QLatin1String(entry.name))
            return entry.fault;
    return std::nullopt;
}

QStringList simFaultNames() {
    QStringList names;
    for (const FaultName &entry : faultNames)
        if (entry.fault != SimFault::None)
            names << QString::fromLatin1(entry.name);
    return names;
}

QString simKindName(SimMinerKind kind) {
    switch (kind) {
    case SimMinerKind::Tessel:
        return QStringLiteral("tessel");
    case SimMinerKind::TesselQ905:
        return QStringLiteral("q905");
    case SimMinerKind::Antminer:
        return QStringLiteral("antminer");
    }
    return {};
}

SimFarm::SimFarm(SimFarmOptions options) : m_options(std::move(options)) {}

SimFarm::~SimFarm() {
    stop();
}

// Example: 100 listening miners with the web port and 5 absent addresses need (100 + 5) * 2 + 256
// = 466 descriptors.
qint64 SimFarm::descriptorsNeeded(qint64 miners, bool withHttp, qint64 absent) {
    return (miners + absent) * (withHttp ? 2 : 1) + 256;
}

// A null `error` is pointed at a local string, so every failure path below can write a reason
// without checking. A farm that is already running returns true and keeps its current core and
// options.
bool SimFarm::start(QString *error) {
    QString reason;
    if (!error)
        error = &reason;
    if (isRunning())
        return true;
    auto core = std::make_shared<SimFarmCore>(m_options);
    if (!core->build(error))
        return false;

    // Refuse miners are counted in neither total, because nothing is opened for them.
    qint64 listening = 0;
    qint64 absent = 0;
    for (const auto &miner : core->miners) {
        if (miner->fault() == SimFault::Absent)
            ++absent;
        else if (miner->fault() != SimFault::Refuse)
            ++listening;
    }
    const bool withHttp = m_options.httpPort != 0;
    const qint64 limit = raiseDescriptorLimit();
    const qint64 needed = descriptorsNeeded(listening, withHttp, absent);
    // The message names the counts that went into `needed` and suggests what to cut. The web-port
    // hint appears only when a web port was asked for.
    if (needed > limit) {
        *error = QStringLiteral("%1 miners%2 need about %3 file descriptors (one per listening socket, %4 per "
                                "address, plus one per open connection) but the limit is %5; serve fewer addresses%6")
                     .arg(listening)
                     .arg(absent > 0 ? QStringLiteral(" and %1 absent addresses").arg(absent) : QString())
                     .arg(needed)
                     .arg(withHttp ? 2 : 1)
                     .arg(limit)
                     .arg(withHttp ? QStringLiteral(" or drop the web port") : QString());
        return false;
    }

    // Example: threads = 0 gives 1 loop, and threads = 40 gives 16.
    const int threads = qBound(1, m_options.threads, 16);
    std::vector<std::unique_ptr<SimEventLoop>> loops;
    for (int i = 0; i < threads; ++i) {
        loops.push_back(std::make_unique<SimEventLoop>(core, i));
        // Returning here destroys the loops made so far. No socket has been opened yet at this
        // point.
        if (!loops.back()->init(error))
            return false;
    }
    std::vector<int> absentSockets;
    // Closes only the absent-address listeners. Sockets already adopted go away with `loops` when
    // it is destroyed on return.
    auto failed = [&absentSockets] {
        for (int fd : absentSockets)
            ::close(fd);
        return false;
    };
    for (size_t i = 0; i < core->miners.size(); ++i) {
        const SimMiner &miner = *core->miners[i];
        if (miner.fault() == SimFault::Refuse)
            continue;
        if (miner.fault() == SimFault::Absent) {
            // An absent address gets one listener per configured port. A port of 0 (no web server)
            // is skipped.
            for (const quint16 port : {m_options.apiPort, m_options.httpPort}) {
                if (port == 0)
                    continue;
                const int fd = SimEventLoop::listenAbsent(miner.address(), port, error);
                if (fd < 0)
                    return failed();
                absentSockets.push_back(fd);
            }
            continue;
        }
        const int apiFd = SimEventLoop::listenOn(miner.address(), m_options.apiPort, error);
        // The web socket is opened only if the API socket succeeded. Otherwise httpFd stays -1 and
        // the loop below reports the failure.
        const int httpFd =
            apiFd >= 0 && withHttp ? SimEventLoop::listenOn(miner.address(), m_options.httpPort, error) : -1;
        // Round robin: miner i goes to loop i mod threads. With 3 threads, miners 0, 3 and 6 share
        // loop 0. The pair is adopted before the failure check, so even a half-open pair ends up
        // owned by a loop.
        loops[i % size_t(threads)]->adopt(int(i), apiFd, httpFd); // the loop closes what it holds
        if (apiFd < 0 || (withHttp && httpFd < 0))
            return failed();
    }
    // The loops start only after every address listens. This ordering is what lets start() promise
    // that every address is reachable once it returns.
    for (auto &loop : loops)
        loop->start();
    // The farm's members are set only on success. A failed start leaves the previous members
    // untouched.
    m_core = core;
    m_loops = std::move(loops);
    m_absentSockets = std::move(absentSockets);
    return true;
}

// On a farm that never started, or is already stopped, both vectors are empty and nothing happens;
// the destructor relies on this. m_core is not reset, so the query methods keep reporting the last
// run's miners.
void SimFarm::stop() {
    for (auto &loop : m_loops)
        loop->stop();
    m_loops.clear();
    for (int fd : m_absentSockets)
        ::close(fd);
    m_absentSockets.clear();
}

bool SimFarm::isRunning() const {
    return !m_loops.empty();
}

// Lists each miner's current address, which may differ from its starting address after a move. An
// empty list is returned if start() never succeeded.
QStringList SimFarm::addresses() const {
    QStringList list;
    if (!m_core)
        return list;
    // The lock is needed because the loop threads change miners, including their addresses, while
    // the farm is running.
    std::lock_guard lock(m_core->mutex);
    for (const auto &miner : m_core->miners)
        list << miner->address();
    return list;
}

SimMinerState SimFarm::state(const QString &ip) const {
    if (!m_core)
        return {};
    std::lock_guard lock(m_core->mutex);
    // byAddress holds current addresses, so a miner that moved is found only at its new address.
    // An unknown address gives a default state, whose empty ip makes isValid() false.
    const int index = m_core->byAddress.value(ip, -1);
    return index < 0 ? SimMinerState() : m_core->miners[size_t(index)]->snapshot();
}

QList<SimMinerState> SimFarm::states() const {
    QList<SimMinerState> list;
    if (!m_core)
        return list;
    std::lock_guard lock(m_core->mutex);
    for (const auto &miner : m_core->miners)
        list << miner->snapshot();
    return list;
}

bool SimFarm::setLed(const QString &ip, bool on) {
    if (!m_core)
        return false;
    std::lock_guard lock(m_core->mutex);
    const int index = m_core->byAddress.value(ip, -1);
    if (index < 0)
        return false;
    // Changes only the LED flag, under the same lock the loops use.
    m_core->miners[size_t(index)]->setLed(on);
    return true;
}

QList<SimMinerState> SimFarm::plannedStates(QString *error) const {
    // A separate core from the same options and seed, so the plan matches the miners start() would
    // build. The running farm's core is not touched.
    SimFarmCore core(m_options);
    QList<SimMinerState> states;
    if (!core.build(error))
        return states;
    for (const auto &miner : core.miners)
        states << miner->snapshot();
    return states;
}

const SimFarmOptions &SimFarm::options() const {
    return m_options;
}
