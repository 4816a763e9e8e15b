#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// How a simulated miner misbehaves on its API port (the web port of a faulty miner stays normal,
// except for Refuse and Absent, which stand for no machine at the address and cover both ports).
enum class SimFault {
    None,
    Silent,           // accepts and reads the command, never replies, keeps the connection until the client closes
    OneCharThenClose, // sends one character, then closes
    Garbage,          // a short reply of printable junk
    InvalidUtf8,      // a short reply of bytes that are not UTF-8
    HugeReply,        // the normal reply padded to several megabytes
    EndlessReply,     // the normal reply followed by filler that never ends
    SlowTrickle,      // the normal reply, a few bytes at a time, then closes
    Refuse,           // nothing listens on the address
    Absent,           // a powered-off host: connection attempts get no answer at all until the client gives up
};

QString simFaultName(SimFault fault);
std::optional<SimFault> simFaultFromName(const QString &name);
QStringList simFaultNames(); // every fault except None, by command-line name

// A fault for one exact address, or, when `address` is empty, for `percent` % of the addresses
// (chosen by the farm's seed among the addresses that have no exact rule).
struct SimFaultRule {
    SimFault fault = SimFault::None;
    QString address;
    int percent = 0;
};

enum class SimMinerKind { Tessel, TesselQ905, Antminer };

QString simKindName(SimMinerKind kind); // "tessel", "q905", "antminer"

// How a miner's firmware update misbehaves, for the tests of the upgrade; set per address.
struct SimUpgradeFault {
    int silentAfterPieces = -1; // once it has taken this many pieces the miner answers nothing more on its API port
    bool rejectImage = false;   // the board finds the whole image bad: the last piece is answered "failed"
    int uploadStatus = 0;       // the web upload answers with this status (401, 500, ...) and takes nothing
};

// How a miner's web server misbehaves, for the tests of hostile web peers; set per address a miner starts on.
struct SimHttpFault {
    enum class Kind {
        None,
        Endless,  // the miner takes the request, then answers 200 with a body that never ends
        Trickle,  // the same, a few bytes at a time (trickleBytes every trickleIntervalMs), never ending
        Silent,   // the miner takes the request and never answers, keeping the connection until the client closes
        Redirect, // `status` (302, 307...) to http://`target` with the request's path, the request left untaken
        Answer,   // `status` with `body` in place of the miner's own answer, the request left untaken
    };
    Kind kind = Kind::None;
    int status = 200;
    QString target; // Redirect: a host, or host:port
    QByteArray body;
};

struct SimFarmOptions {
    QStringList segments;     // address segments, all inside 127.0.0.0/8
    int tesselPercent = 70;   // ordinary Tessel control boards
    int q905Percent = 20;     // Tessel with a Q905 control board
    int antminerPercent = 10; // Antminer units
    quint32 seed = 1;         // the same seed gives the same farm
    int latencyMinMs = 0;     // every reply waits a random time in [min, max] before it starts
    int latencyMaxMs = 0;
    QList<SimFaultRule> faults;
    quint16 apiPort = 4028;
    quint16 httpPort = 0; // 0: no web server; 80 is what the real miners use
    int threads = 1;      // event-loop threads; miners are spread over them
    int rebootDownMs = 0; // after a reboot the miner drops connections for this long
    int idleGapMs = 30;   // a command that is not yet recognisable is taken as complete after this pause
    int trickleBytes = 8; // SlowTrickle: bytes per step
    int trickleIntervalMs = 100;
    qint64 hugeReplyBytes = 4 * 1024 * 1024;
    QString webUser = QStringLiteral("root"); // the miners' factory login (web console and set-pool)
    QString webPassword = QStringLiteral("vulk");
    QHash<QString, SimUpgradeFault> upgradeFaults; // by the address a miner starts on
    // By the address a Q905 board starts on: the body its "/get_auth.cgi" sends in place of a challenge.
    QHash<QString, QByteArray> challengeReplies;
    QHash<QString, SimHttpFault> httpFaults; // by the address a miner starts on; its API port stays normal
};

struct SimPoolSlot {
    QString url;
    QString user;
    QString password;
    bool operator==(const SimPoolSlot &other) const = default;
};

// A consistent copy of one miner's state, taken under the farm's lock.
struct SimMinerState {
    QString ip;         // where the miner listens now
    QString originalIp; // where it listened when the farm started
    SimMinerKind kind = SimMinerKind::Tessel;
    SimFault fault = SimFault::None;

    QString dna;
    QString cpu;
    QString model;
    QString firmwareVersion;
    QString mac;

    bool ledOn = false;
    bool sleeping = false;
    QList<SimPoolSlot> pools;
    QString ipMode; // "D" (DHCP) or "S" (static), the code the miners send
    QString staticIp;
    QString mask;
    QString gateway;
    QString dns1;
    QString dns2;
    QString workMode;
    QString workLevel;
    int reboots = 0;

    // Firmware in pieces (ordinary Tessel boards).
    int upgradePieces = 0;
    qint64 upgradeBytes = 0;
    qint64 upgradeFileSize = 0;
    bool upgradeComplete = false;
    int upgradeErrors = 0;
    // Firmware by web upload (Q905 and Antminer).
    int httpUploads = 0;
    qint64 lastUploadBytes = 0;
    // SHA-256 (hex) of the last whole image the miner took and checked, in pieces or by upload: what it will run.
    QString imageSha256;
    int webLogins = 0;

    QHash<QString, int> commandCounts; // by command name: "estats", "version", "ascset|0,led", ...
    int commandsReceived = 0;
    QString lastCommand;

    bool isValid() const { return !ip.isEmpty(); }
};

class SimFarmCore;
class SimEventLoop;

// A farm of simulated miners served on loopback addresses by its own epoll threads.
// start() returns once every address listens, so the calling thread may use blocking clients.
class SimFarm {
public:
    explicit SimFarm(SimFarmOptions options);
    ~SimFarm();
    SimFarm(const SimFarm &) = delete;
    SimFarm &operator=(const SimFarm &) = delete;

    // Fails (with a readable reason) on a bad segment, an address outside 127.0.0.0/8,
    // too few file descriptors or an address already in use.
    bool start(QString *error = nullptr);
    void stop();
    bool isRunning() const;

    QStringList addresses() const;                // current addresses, in segment order
    SimMinerState state(const QString &ip) const; // invalid state when nothing is at `ip`
    QList<SimMinerState> states() const;
    // Lights (or darkens) the identification LED of the miner at `ip`, as an operator at the rack would;
    // false when nothing is there.
    bool setLed(const QString &ip, bool on);
    // The miners start() would serve, without listening anywhere; empty with the reason on a bad option.
    QList<SimMinerState> plannedStates(QString *error) const;
    const SimFarmOptions &options() const;

    // File descriptors a farm of this size needs: one per listener, plus a margin for connections.
    // An absent address holds one listener per port too (see SimEventLoop::listenAbsent) but no connections.
    static qint64 descriptorsNeeded(qint64 miners, bool withHttp, qint64 absent = 0);

private:
    SimFarmOptions m_options;
    std::shared_ptr<SimFarmCore> m_core;
    std::vector<std::unique_ptr<SimEventLoop>> m_loops;
    std::vector<int> m_absentSockets; // listeners of the absent addresses, never watched by a loop
};
