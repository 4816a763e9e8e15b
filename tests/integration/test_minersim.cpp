/*
 * Drives the miner simulator end to end over real loopback sockets, one SimFarm per test. Queries
 * go through the program's own TcpUtils and WebClient, or through the raw socket helpers in the
 * anonymous namespace, which record bytes, closes, refusals and timing. The library's parsers then
 * read the replies, and SimFarm::state shows what each simulated miner recorded. Each test calls
 * startFarm, which drops the previous farm before binding the same addresses, and cleanup drops
 * the farm after every test function and data row. A few tests run the simulator binary as a child
 * process or only parse its command line.
 */
#include "miner/antminer_stats_parser.h"
#include "miner/parse_machine_log_utils.h"
#include "miner/tcp_utils.h"
#include "miner/web_client.h"
#include "sim_command_line.h"
#include "sim_farm.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Budget in milliseconds for the raw helpers' read wait, and for both timeouts that ask passes to
// TcpUtils.
constexpr int kReplyMs = 2000;

// What a raw client saw: the bytes, and whether the miner closed, refused or kept the connection open.
struct RawReply {
    // Everything received, in arrival order, until the read loop stopped.
    QByteArray bytes;
    // Set only when connect failed with ECONNREFUSED; any other connect failure leaves every flag
    // false and bytes empty.
    bool refused = false;
    // True only when recv returned 0, the peer's orderly close; a timeout or a recv error leaves
    // it false.
    bool closedByMiner = false;
    // Counted from before the socket is created, so it includes the connect, the gaps between
    // parts and the whole read.
    qint64 elapsedMs = 0;
    // Size of the first recv that returned data; a trickled reply shows here as a small first
    // chunk.
    qint64 firstChunkBytes = 0;
};

// Writes the parts `gapMs` apart, then reads until the miner closes, `waitMs` pass, or `enough` bytes came.
RawReply rawExchange(const QString &ip, quint16 port, const QList<QByteArray> &parts, int waitMs, qsizetype enough = -1,
                     int gapMs = 0) {
    // The clock starts before the socket so the read budget `waitMs` covers connect and send time
    // too.
    RawReply reply;
    QElapsedTimer clock;
    clock.start();
    // A blocking socket: connect waits for the kernel's own handshake result, as no timeout is set
    // on it here.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, ip.toLatin1().constData(), &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        // errno is read before close, which could change it.
        reply.refused = errno == ECONNREFUSED;
        ::close(fd);
        return reply;
    }
    // Parts go out in order with a sleep only between them, so a single part is sent at once and
    // gapMs 0 sends them back to back.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            QThread::msleep(gapMs);
        // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
        // SIGPIPE, which would end the test process; the count is ignored and the read loop
        // decides the outcome.
        [[maybe_unused]] const ssize_t sent = ::send(fd, parts[i].constData(), size_t(parts[i].size()), MSG_NOSIGNAL);
    }
    char buffer[65536];
    for (;;) {
        // The remaining budget is recomputed on every pass: with waitMs 2000 and 1500 ms spent,
        // this poll waits at most 500 ms. The loop ends when it runs out, poll times out or poll
        // fails.
        const qint64 left = waitMs - clock.elapsed();
        pollfd watch{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&watch, 1, int(left)) <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // recv returns 0 for the peer's orderly close and a negative value on error; only 0 counts
        // as closed by the miner.
        if (n <= 0) {
            reply.closedByMiner = n == 0;
            break;
        }
        // Checked before appending, so only the first chunk is recorded.
        if (reply.bytes.isEmpty())
            reply.firstChunkBytes = n;
        reply.bytes.append(buffer, n);
        // Stops a reply that never ends; the default -1 disables the limit.
        if (enough > 0 && reply.bytes.size() >= enough)
            break;
    }
    reply.elapsedMs = clock.elapsed();
    ::close(fd);
    return reply;
}

// Short form for the API port 4028: one part, no early stop, kReplyMs budget by default.
RawReply rawExchange(const QString &ip, const QByteArray &command, int waitMs = kReplyMs) {
    return rawExchange(ip, 4028, {command}, waitMs);
}

// What a scanner's non-blocking connect came to after `waitMs`.
enum class Dial { Connected, Refused, InProgress };

// Dials every address at once, as a scan does, so many silent addresses cost one wait.
QList<Dial> dialAll(const QStringList &ips, quint16 port, int waitMs) {
    // Every entry starts as InProgress, so a socket that never becomes writable keeps that
    // outcome.
    QList<Dial> outcomes(ips.size(), Dial::InProgress);
    std::vector<pollfd> watches;
    for (const QString &ip : ips) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        inet_pton(AF_INET, ip.toLatin1().constData(), &address.sin_addr);
        // Non-blocking, so connect returns at once and every address is dialled side by side; its
        // result is ignored and read later through SO_ERROR.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        watches.push_back({fd, POLLOUT, 0});
    }
    QElapsedTimer clock;
    clock.start();
    // Keeps polling until the full waitMs has passed even if every socket resolved early, so each
    // call takes at least waitMs.
    while (clock.elapsed() < waitMs)
        ::poll(watches.data(), watches.size(), int(waitMs - clock.elapsed()));
    for (size_t i = 0; i < watches.size(); ++i) {
        // A zero-timeout re-check per socket: writable means the handshake ended, either way.
        pollfd watch{watches[i].fd, POLLOUT, 0};
        if (::poll(&watch, 1, 0) == 1) {
            int error = 0;
            socklen_t size = sizeof error;
            // SO_ERROR 0 means connected; any nonzero pending error is recorded as Refused.
            getsockopt(watch.fd, SOL_SOCKET, SO_ERROR, &error, &size);
            outcomes[qsizetype(i)] = error == 0 ? Dial::Connected : Dial::Refused;
        }
        ::close(watch.fd);
    }
    // Each socket, pending ones included, was closed above, so a call leaves no descriptors
    // behind.
    return outcomes;
}

// Single-address form; it costs the same full wait.
Dial dial(const QString &ip, quint16 port, int waitMs) {
    return dialAll({ip}, port, waitMs).first();
}

// The log lines written since the watch began.
class LogWatch {
public:
    // The start offset is the log's size when the watch is made; QFile::size gives 0 for a missing
    // file, so counting would then start at the beginning.
    LogWatch() : m_start(QFile("log_file1.txt").size()) {}
    // Counts lines after the start offset that contain `needle` as a substring; a line holding it
    // twice counts once, and an unreadable file gives 0.
    int count(const QString &needle) const {
        QFile file("log_file1.txt");
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        file.seek(m_start);
        // Splitting on '\n' leaves an empty last element after a trailing newline; it matches only
        // an empty needle.
        return int(QString::fromUtf8(file.readAll()).split('\n').filter(needle).size());
    }

private:
    qint64 m_start;
};

int openDescriptors() {
    // Lists /proc/self/fd; comparing two readings tells how many descriptors a farm holds.
    return int(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

QString ask(const QString &ip, const QString &command) {
    // A request to the API port; any failure becomes an empty string, so a following contains or
    // startsWith check fails rather than the test crashing on an empty optional.
    return TcpUtils::sendTcpRequest(ip, 4028, command, kReplyMs, kReplyMs).value_or(QString());
}

// Returns the first fault-free miner of `kind` in states() order, or an empty string when there is
// none.
QString firstOfKind(const SimFarm &farm, SimMinerKind kind) {
    for (const SimMinerState &state : farm.states())
        if (state.kind == kind && state.fault == SimFault::None)
            return state.ip;
    return {};
}

// One firmware piece as the upgrade sheet cuts it: a 32-byte little-endian header, then the bytes.
QByteArray upgradePiece(quint16 cmdId, quint32 fileSize, quint32 offset, const QByteArray &payload,
                        quint8 apiVersion = 0x02, qint32 declaredLength = -1) {
    // Zero-filled, so the bytes no call writes (4 to 7, 30 and 31) stay zero.
    QByteArray header(32, '\0');
    // Writes `value` little-endian, low byte first: put(2, 0x0102, 2) stores 0x02 at byte 2 and
    // 0x01 at byte 3.
    auto put = [&header](int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            header[at + i] = char((value >> (8 * i)) & 0xff);
    };
    put(0, apiVersion, 1);
    put(1, 0x1E, 1);
    put(2, cmdId, 2);
    // Bytes 8 to 19 hold the same fixed values in every piece; the eight characters at 12 reappear
    // in the firmware version after the upgrade.
    put(8, 0xA1B2C3D4u, 4);
    header.replace(12, 8, "25010101");
    // The whole image's size and this piece's offset in it, so the miner can tell where the piece
    // belongs.
    put(20, fileSize, 4);
    put(24, offset, 4);
    // Only two bytes, so only the low 16 bits of the length are kept; by default it is the real
    // payload size, but a caller may declare more than it sends.
    put(28, quint32(declaredLength < 0 ? payload.size() : declaredLength), 2);
    // Header and payload are hex-encoded after the upgrade command: a 1300-byte piece makes 1332
    // bytes, so 2664 hex characters.
    return "ascset|0,upgrade," + (header + payload).toHex();
}

QByteArray image(int size) {
    // Byte i is the low 8 bits of i*31+7 (7, 38, 69, ...), so neighbouring bytes differ and a
    // piece written at the wrong offset changes the image.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + 7);
    return bytes;
}

} // namespace

// Registers both types so QTest data columns and QFETCH can carry them.
Q_DECLARE_METATYPE(SimFaultRule)
Q_DECLARE_METATYPE(Dial)

// minersim as the other tests and the operators meet it: real sockets on loopback addresses,
// the reply shapes the parsers read, control commands that show in later queries, and the faults.
class TestMinerSim : public QObject {
    Q_OBJECT

    QString base; // 127.x.y, unique to this test process
    // Owned by the test; null between tests because cleanup resets it, so a reference from
    // startFarm holds only until the next startFarm or cleanup.
    std::unique_ptr<SimFarm> farm;

    // qFatal ends the whole run, not only the current test, when a farm cannot start.
    SimFarm &startFarm(SimFarmOptions options) {
        farm.reset(); // frees the addresses of the previous farm first
        farm = std::make_unique<SimFarm>(std::move(options));
        QString error;
        if (!farm->start(&error))
            qFatal("farm did not start: %s", qPrintable(error));
        return *farm;
    }

    // Nine miners by default (.1 to .9); the shares add to 100 and the fixed seed 11 keeps each
    // address's kind the same on every run. The listing test repeats these values as --mix and
    // --seed.
    SimFarmOptions mixedFarm(const QString &range = QStringLiteral(".1-9")) {
        SimFarmOptions options;
        options.segments = {base + range};
        options.tesselPercent = 34;
        options.q905Percent = 33;
        options.antminerPercent = 33;
        options.seed = 11;
        return options;
    }

private slots:
    // Computed once per process; every farm address in these tests is built from it.
    void initTestCase() { base = rigwell::test::loopbackBase(); }
    // Runs after each test function and data row, releasing the farm's addresses and descriptors.
    void cleanup() { farm.reset(); }

    void queryRepliesParseForEachKind_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("tessel") << int(SimMinerKind::Tessel);
        QTest::newRow("q905") << int(SimMinerKind::TesselQ905);
        QTest::newRow("antminer") << int(SimMinerKind::Antminer);
    }
    void queryRepliesParseForEachKind() {
        QFETCH(int, kind);
        SimFarm &f = startFarm(mixedFarm());
        const QString ip = firstOfKind(f, SimMinerKind(kind));
        // Snapshot taken before the queries; it supplies the expected dna, model, pools and
        // network settings.
        const SimMinerState state = f.state(ip);
        const QString pools = ask(ip, R"({"command":"pools"})");
        const QString stats = ask(ip, R"({"command":"stats"})");
        const QString estats = ask(ip, "estats");

        // The Antminer kind answers estats with an error status carrying Code=14; its readings
        // come from stats and pools through AntminerStatsParser instead.
        if (SimMinerKind(kind) == SimMinerKind::Antminer) {
            QVERIFY2(estats.startsWith("STATUS=E,When=") && estats.contains("Code=14"), qPrintable(estats));
            QVERIFY(AntminerStatsParser::isAntminerStats(stats));
            MachineLogModel record;
            AntminerStatsParser::fillStats(record, stats, AntminerStatsParser::Mode::Scan);
            QCOMPARE(record.dna, state.dna);
            QCOMPARE(record.type, state.model);
            // ghsspd is optional, so it must be present before its value is read.
            QVERIFY(record.ghsspd && record.ghsspd->toDouble() > 80);
            QCOMPARE(record.fanstatus, QStringLiteral("NORMAL NORMAL NORMAL NORMAL"));
            const auto read = AntminerStatsParser::fillPools(record, pools, AntminerStatsParser::Mode::Scan);
            QVERIFY(!read.error);
            QCOMPARE(record.pool1Url, state.pools[0].url);
            // users is indexed from 0, so this is the third pool slot.
            QCOMPARE(read.users[2], state.pools[2].user);
            return;
        }

        // Every tag of the stats expression table is present and the record builds.
        const MachineLogModel record = ParseMachineLogUtils::parse(estats);
        const QJsonObject fields = record.toJson();
        // The failure message names the field, so a tag missing from the simulated estats text
        // shows which one.
        for (const auto &entry : ParseMachineLogUtils::regexList())
            QVERIFY2(!fields.value(entry.field).toString().isEmpty(), qPrintable(entry.field));
        QCOMPARE(record.dna, state.dna);
        QCOMPARE(record.hw, QStringLiteral("0"));
        // The cpu text contains Q905 exactly when the kind is TesselQ905; for a plain Tessel it
        // must not.
        QCOMPARE(record.cpu->contains("Q905"), SimMinerKind(kind) == SimMinerKind::TesselQ905);
        QVERIFY(record.systemstatu->contains("In Work"));
        QVERIFY(!record.fanstatus->isEmpty());

        const QJsonObject version = QJsonDocument::fromJson(ask(ip, R"({"command":"version"})").toUtf8()).object();
        QCOMPARE(version["VERSION"].toArray().first()["MODEL"].toString(), state.model);
        const QJsonArray poolList = QJsonDocument::fromJson(pools.toUtf8()).object()["POOLS"].toArray();
        QCOMPARE(poolList.size(), 3);
        QCOMPARE(poolList[0]["URL"].toString(), state.pools[0].url);
        // The first of the three pools is the one reported as active.
        QCOMPARE(poolList[0]["Stratum Active"].toBool(), true);

        // Empty when the reply to the plain ip query cannot be read as address, mask and gateway.
        const auto network = ParseMachineLogUtils::parseIpSettings(ask(ip, "ascset|0,ip"));
        QVERIFY(network.has_value());
        QCOMPARE(network->address, ip);
        QCOMPARE(network->mask, state.mask);
        QCOMPARE(network->gateway, state.gateway);
        // The Antminer pass asks every address for stats: a Tessel answers without "INFO".
        QVERIFY(QJsonDocument::fromJson(stats.toUtf8()).isObject());
        // A JSON object that AntminerStatsParser does not take for its own, so that parser skips
        // Tessel boards.
        QVERIFY(!AntminerStatsParser::isAntminerStats(stats));
    }

    void controlCommandShowsInLaterQuery_data() {
        QTest::addColumn<int>("kind");
        // Commands are sent in order; only the reply to the last one is checked against lastReply,
        // then query is asked once.
        QTest::addColumn<QStringList>("commands"); // "%ip%" stands for the miner's address
        QTest::addColumn<QString>("lastReply");    // expected in the reply to the last command
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const int tessel = int(SimMinerKind::Tessel), q905 = int(SimMinerKind::TesselQ905);
        const int antminer = int(SimMinerKind::Antminer);
        const QString pools = R"({"command":"pools"})";

        QTest::newRow("led on") << tessel << QStringList{"ascset|0,led,0-1"} << "STATUS=S"
                                << "ascset|0,led,0-5" << QStringList{"LED[1]"} << QStringList{};
        // A Q905 board is asked with the 0-255 form of the LED query and reports a different
        // number than the 0-5 form.
        QTest::newRow("led on q905") << q905 << QStringList{"ascset|0,led,0-1"} << "STATUS=S"
                                     << "ascset|0,led,0-255" << QStringList{"LED[170]"} << QStringList{};
        QTest::newRow("led off") << tessel << QStringList{"ascset|0,led,0-1", "ascset|0,led,0-0"} << "STATUS=S"
                                 << "ascset|0,led,0-5" << QStringList{"LED[0]"} << QStringList{};
        // With its LED on, a Q905 answers the 0-5 form with an error and no LED reading at all.
        QTest::newRow("q905 answers only its own led query")
            << q905 << QStringList{"ascset|0,led,0-1"} << "STATUS=S"
            << "ascset|0,led,0-5" << QStringList{"STATUS=E"} << QStringList{"LED["};
        QTest::newRow("sleep") << tessel << QStringList{"ascset|0,softoff"} << "STATUS=S"
                               << "estats" << QStringList{"SoftOFF[5]", "GHSspd[0.00]"} << QStringList{"In Work"};
        QTest::newRow("sleep q905") << q905 << QStringList{"ascset|0,softoff,1:1767225600"} << "STATUS=S"
                                    << "estats" << QStringList{"SoftOFF[4]", "In_Idle"} << QStringList{"In Work"};
        // The plain softoff is refused on a Q905 and leaves it awake: SoftOFF[0] and still In
        // Work.
        QTest::newRow("q905 refuses the ordinary sleep form")
            << q905 << QStringList{"ascset|0,softoff"} << "STATUS=E"
            << "estats" << QStringList{"SoftOFF[0]", "In Work"} << QStringList{};
        // A reboot ends the sleep started by softoff.
        QTest::newRow("wake by reboot") << tessel << QStringList{"ascset|0,softoff", "ascset|0,reboot,1"} << "STATUS=S"
                                        << "estats" << QStringList{"SoftOFF[0]", "In Work"} << QStringList{};
        QTest::newRow("set pool")
            << tessel << QStringList{"ascset|0,setpool,root,vulk,1,stratum+tcp://new.pool.invalid:3333,acct.w1,pw"}
            << "STATUS=S" << pools << QStringList{"stratum+tcp://new.pool.invalid:3333", "acct.w1"} << QStringList{};
        // Only the login field differs from the row above; the pool must not change.
        QTest::newRow("set pool with a wrong login")
            << tessel << QStringList{"ascset|0,setpool,root,nope,1,stratum+tcp://new.pool.invalid:3333,acct.w1,pw"}
            << "STATUS=E" << pools << QStringList{} << QStringList{"new.pool.invalid"};
        QTest::newRow("set pool q905") << q905
                                       << QStringList{"setpool|root,vulk,0,stratum+tcp://q.pool.invalid:3333,acct.q,pw"}
                                       << "STATUS=S" << pools << QStringList{"q.pool.invalid", "acct.q"}
                                       << QStringList{};
        QTest::newRow("addpool antminer")
            << antminer
            << QStringList{"{\n  \"command\": \"addpool\",\n  \"parameter\": "
                           "\"stratum+tcp://a.pool.invalid:3333,acct.a,x\"\n}"}
            << "\"STATUS\":\"S\"" << pools << QStringList{"a.pool.invalid", "acct.a"} << QStringList{};
        // The board keeps its own address and only switches to static; the reply to the plain ip
        // query shows S with the new mask and gateway.
        QTest::newRow("static address") << tessel << QStringList{"ascset|0,ip,s,%ip%,255.255.0.0,127.0.0.254"}
                                        << "STATUS=S"
                                        << "ascset|0,ip" << QStringList{"IP[S %ip% 255.255.0.0 127.0.0.254]"}
                                        << QStringList{};
        // After dhcp the mode reads D with the same address; the trailing space leaves mask and
        // gateway unchecked.
        QTest::newRow("dhcp") << tessel << QStringList{"ascset|0,ip,s,%ip%,255.255.0.0,127.0.0.254", "ascset|0,ip,d"}
                              << "STATUS=S"
                              << "ascset|0,ip" << QStringList{"IP[D %ip% "} << QStringList{};
        QTest::newRow("power mode and level")
            << tessel << QStringList{"ascset|0,workmode,2", "ascset|0,power-level-set,12"} << "STATUS=S"
            << "estats" << QStringList{"WORKMODE[2]", "--power-level 12]"} << QStringList{};
        // A Q905 takes mode and level through the "set" forms and reports WORKLEVEL, never a
        // --power-level field.
        QTest::newRow("power mode q905") << q905 << QStringList{"ascset|0,workmode,set,0", "ascset|0,worklevel,set,2"}
                                         << "STATUS=S"
                                         << "estats" << QStringList{"WORKMODE[0]", "WORKLEVEL[2]"}
                                         << QStringList{"--power-level"};
        QTest::newRow("q905 refuses the ordinary work mode") << q905 << QStringList{"ascset|0,workmode,1"} << "STATUS=E"
                                                             << "estats" << QStringList{"WORKMODE[0]"} << QStringList{};
    }
    void controlCommandShowsInLaterQuery() {
        QFETCH(int, kind);
        QFETCH(QStringList, commands);
        QFETCH(QString, lastReply);
        QFETCH(QString, query);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        SimFarm &f = startFarm(mixedFarm());
        const QString ip = firstOfKind(f, SimMinerKind(kind));
        QString reply;
        // Each reply overwrites the previous one, so only the last command's reply reaches the
        // check below.
        for (const QString &command : commands)
            reply = ask(ip, QString(command).replace("%ip%", ip));
        QVERIFY2(reply.contains(lastReply), qPrintable(reply));
        const QString later = ask(ip, query);
        for (const QString &text : present)
            QVERIFY2(later.contains(QString(text).replace("%ip%", ip)), qPrintable(text + " in " + later));
        for (const QString &text : absent)
            QVERIFY2(!later.contains(text), qPrintable(text + " in " + later));
    }

    void stateSnapshotFollowsCommands() {
        SimFarm &f = startFarm(mixedFarm());
        const QString ip = firstOfKind(f, SimMinerKind::Tessel);
        // Seven commands in all, each changing one field of the snapshot or adding to the
        // counters.
        ask(ip, "ascset|0,led,0-1");
        ask(ip, "ascset|0,softoff");
        ask(ip, "ascset|0,setpool,root,vulk,2,stratum+tcp://s.pool.invalid:1,acct.s,pw");
        ask(ip, "ascset|0,dns,127.0.0.53,127.0.0.54");
        ask(ip, "ascset|0,workmode,1");
        ask(ip, "estats");
        ask(ip, "estats");
        const SimMinerState state = f.state(ip);
        QVERIFY(state.ledOn);
        QVERIFY(state.sleeping);
        QCOMPARE(state.pools[2], (SimPoolSlot{"stratum+tcp://s.pool.invalid:1", "acct.s", "pw"}));
        QCOMPARE(state.dns2, QStringLiteral("127.0.0.54"));
        QCOMPARE(state.workMode, QStringLiteral("1"));
        QCOMPARE(state.commandCounts.value("estats"), 2);
        QCOMPARE(state.commandCounts.value("ascset|0,setpool"), 1); // counted without its password
        // Every command counts, including both estats.
        QCOMPARE(state.commandsReceived, 7);
        QCOMPARE(state.lastCommand, QStringLiteral("estats"));
        // .250 lies outside the default .1-9 range, so its snapshot is invalid.
        QVERIFY(!f.state(base + ".250").isValid());
    }

    void firmwarePieces_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("order");   // pieces of a 2601-byte image (0, 1, 2), in sending order
        QTest::addColumn<QString>("corruption"); // of the first piece sent
        QTest::addColumn<int>("failsAt");        // index in `order` of the first reply with "failed"; -1 none
        const int tessel = int(SimMinerKind::Tessel);
        QTest::newRow("whole image") << tessel << QList<int>{0, 1, 2} << "" << -1;
        QTest::newRow("a repeated piece is taken again") << tessel << QList<int>{0, 1, 1, 2} << "" << -1;
        // Piece 2 right after piece 0 skips piece 1, so the second reply (index 1) must be the
        // first failure.
        QTest::newRow("piece out of order") << tessel << QList<int>{0, 2} << "" << 1;
        // Starting with piece 1 fails on the very first reply.
        QTest::newRow("no first piece") << tessel << QList<int>{1} << "" << 0;
        QTest::newRow("bad api version") << tessel << QList<int>{0} << "api" << 0;
        QTest::newRow("payload shorter than declared") << tessel << QList<int>{0} << "length" << 0;
        // The upgrade pieces fail on a Q905; its firmware goes through the HTTP upload checked in
        // firmwareUpload.
        QTest::newRow("q905 takes its firmware by upload") << int(SimMinerKind::TesselQ905) << QList<int>{0} << "" << 0;
    }
    void firmwarePieces() {
        QFETCH(int, kind);
        QFETCH(QList<int>, order);
        QFETCH(QString, corruption);
        QFETCH(int, failsAt);
        SimFarm &f = startFarm(mixedFarm());
        const QString ip = firstOfKind(f, SimMinerKind(kind));
        const QByteArray file = image(2601);
        QString firstFailure;
        int failedIndex = -1;
        for (int i = 0; i < order.size(); ++i) {
            // 1300-byte pieces of the 2601-byte image start at 0, 1300 and 2600, so piece 2 is a
            // single byte.
            const int offset = order[i] * 1300;
            const QByteArray payload = file.mid(offset, 1300);
            // The command id is 2 plus the piece number: pieces 0, 1, 2 use 2, 3, 4.
            QByteArray command = upgradePiece(quint16(2 + order[i]), quint32(file.size()), quint32(offset), payload);
            if (i == 0 && corruption == "api")
                command = upgradePiece(2, quint32(file.size()), 0, payload, 0x03);
            if (i == 0 && corruption == "length")
                command = upgradePiece(2, quint32(file.size()), 0, payload.left(1000), 0x02, 1300);
            const QString reply = ask(ip, QString::fromLatin1(command));
            // Every reply, failed or not, must still be a status line.
            QVERIFY2(reply.startsWith("STATUS="), qPrintable(reply));
            // Only the first failure is recorded; later replies may fail too.
            if (failedIndex < 0 && reply.contains("failed")) {
                failedIndex = i;
                firstFailure = reply;
            }
        }
        QVERIFY2(failedIndex == failsAt, qPrintable(firstFailure));
        if (failsAt >= 0)
            return;
        SimMinerState state = f.state(ip);
        QVERIFY(state.upgradeComplete);
        QCOMPARE(state.upgradeBytes, qint64(2601));
        // Three pieces even for the row that sends piece 1 twice.
        QCOMPARE(state.upgradePieces, 3);
        // The version from the upgrade header is not running yet; the check after the reboot
        // expects it in estats.
        QVERIFY(!state.firmwareVersion.contains("25010101"));
        ask(ip, "ascset|0,reboot,1"); // the new firmware runs after the reboot
        QVERIFY(ask(ip, "estats").contains("-25010101"));
    }

    void webConsoleLogin_data() {
        QTest::addColumn<bool>("right");
        QTest::newRow("right login") << true;
        QTest::newRow("wrong login") << false;
    }
    void webConsoleLogin() {
        QFETCH(bool, right);
        SimFarmOptions options = mixedFarm();
        options.httpPort = 18080;
        SimFarm &f = startFarm(options);
        WebClient web(WebClientOptions{2000, 2000, 2000, 0, 0});
        // "vulk" is the login the simulator accepts; the setpool rows use it as well.
        const QString password = right ? QStringLiteral("vulk") : QStringLiteral("wrong");

        // Q905: a challenge, then the console address with the token.
        const QString q905 = firstOfKind(f, SimMinerKind::TesselQ905);
        const WebResponse challenge =
            web.sendAndWait({"GET", QUrl(QStringLiteral("http://%1:18080/get_auth.cgi?num=1").arg(q905)), {}, {}});
        QCOMPARE(challenge.statusCode, 200);
        QString body = QString::fromUtf8(challenge.body);
        // Keeps the text from the first '{' to the last '}', drops all whitespace and removes a
        // trailing comma so QJsonDocument accepts it: { "a":1, } becomes {"a":1}.
        body = body.mid(body.indexOf('{'), body.lastIndexOf('}') - body.indexOf('{') + 1)
                   .remove(QRegularExpression("\\s"));
        body.replace(",}", "}");
        const QJsonObject json = QJsonDocument::fromJson(body.toUtf8()).object();
        QVERIFY(json["code"].isString());
        // The token is the challenge's auth value followed by the first 24 hex characters of the
        // password's SHA-256, so a wrong password changes only the suffix.
        const QString token = json["auth"].toString() +
                              QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
        const WebResponse console =
            web.sendAndWait({"GET", QUrl(QStringLiteral("http://%1:18080?auth=%2").arg(q905, token)), {}, {}});
        QCOMPARE(console.statusCode, right ? 200 : 401);
        // A login is counted only when the console is served.
        QCOMPARE(f.state(q905).webLogins, right ? 1 : 0);

        // Ordinary board: the auto-login form posts the credentials.
        const QString tessel = firstOfKind(f, SimMinerKind::Tessel);
        // A plain Tessel board takes the credentials as a form post and answers 403 when they are
        // wrong.
        const WebResponse dashboard =
            web.sendAndWait({"POST",
                             QUrl(QStringLiteral("http://%1:18080/dashboard.cgi").arg(tessel)),
                             {{"Content-Type", "application/x-www-form-urlencoded"}},
                             "username=root&password=" + password.toUtf8()});
        QCOMPARE(dashboard.statusCode, right ? 200 : 403);
    }

    void firmwareUpload_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("q905") << int(SimMinerKind::TesselQ905) << "/upload" << 200 << "Upgrade ok(1)";
        QTest::newRow("antminer") << int(SimMinerKind::Antminer) << "/cgi-bin/upgrade.cgi" << 200 << "Upload success";
        // The empty expected body is contained in any body, so only the 404 status is checked.
        QTest::newRow("ordinary board has no upload") << int(SimMinerKind::Tessel) << "/upload" << 404 << "";
    }
    void firmwareUpload() {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, body);
        SimFarmOptions options = mixedFarm();
        options.httpPort = 18080;
        SimFarm &f = startFarm(options);
        const QString ip = firstOfKind(f, SimMinerKind(kind));
        WebClient web(WebClientOptions{2000, 5000, 5000, 0, 0});
        // 300000 bytes, sent as one multipart file field.
        const QByteArray file = image(300000);
        const MultipartBody multipart = MultipartBody::build({{"file", "fw.bmu", "application/octet-stream", file}});
        const WebResponse response = web.sendAndWait({"POST",
                                                      QUrl(QStringLiteral("http://%1:18080%2").arg(ip, path)),
                                                      {{"Content-Type", multipart.contentType}},
                                                      multipart.data});
        QCOMPARE(response.statusCode, status);
        QVERIFY2(response.body.contains(body.toUtf8()), response.body.constData());
        // The simulator records the upload size only for an accepted upload.
        QCOMPARE(f.state(ip).lastUploadBytes, status == 200 ? qint64(file.size()) : qint64(0));
    }

    void faultsBehaveAsNamed_data() {
        QTest::addColumn<int>("fault");
        for (SimFault fault : {SimFault::Silent, SimFault::OneCharThenClose, SimFault::Garbage, SimFault::InvalidUtf8,
                               SimFault::HugeReply, SimFault::EndlessReply, SimFault::SlowTrickle, SimFault::Refuse})
            QTest::newRow(qPrintable(simFaultName(fault))) << int(fault);
    }
    void faultsBehaveAsNamed() {
        QFETCH(int, fault);
        // Four Tessel boards with the fault only on .2, so .3 stays an ordinary neighbour.
        SimFarmOptions options = mixedFarm(".1-4");
        options.tesselPercent = 100;
        options.q905Percent = options.antminerPercent = 0;
        options.faults = {{SimFault(fault), base + ".2", 0}};
        // 16 bytes every 50 ms for SlowTrickle, and 3 MiB (3145728 bytes) for HugeReply.
        options.trickleBytes = 16;
        options.trickleIntervalMs = 50;
        options.hugeReplyBytes = 3 * 1024 * 1024;
        SimFarm &f = startFarm(options);
        const QString ip = base + ".2";
        // The start of the normal ip settings field; HugeReply and SlowTrickle must still carry
        // it.
        const QByteArray settings = "IP[D " + ip.toUtf8() + " "; // in the normal "ascset|0,ip" reply

        switch (SimFault(fault)) {
        case SimFault::Silent: {
            // A short 400 ms wait: nothing arrives, yet the connection stays open and was not
            // refused.
            const RawReply reply = rawExchange(ip, "estats", 400);
            QVERIFY(reply.bytes.isEmpty() && !reply.closedByMiner && !reply.refused);
            // Retries until the command count reaches 1 instead of reading it once.
            QTRY_COMPARE(f.state(ip).commandCounts.value("estats"), 1); // heard, never answered
            break;
        }
        case SimFault::OneCharThenClose: {
            const RawReply reply = rawExchange(ip, "estats");
            QVERIFY(reply.closedByMiner);
            // Exactly one byte, then the miner closes.
            QCOMPARE(reply.bytes.size(), 1);
            break;
        }
        case SimFault::Garbage: {
            const RawReply reply = rawExchange(ip, "estats");
            QVERIFY(reply.closedByMiner && reply.bytes.size() >= 2);
            // Neither the bracketed estats shape nor JSON, so ParseMachineLogUtils::parse throws.
            QVERIFY(!reply.bytes.contains('[') && !reply.bytes.startsWith('{'));
            QVERIFY_THROWS_EXCEPTION(std::exception, ParseMachineLogUtils::parse(QString::fromUtf8(reply.bytes)));
            break;
        }
        case SimFault::InvalidUtf8: {
            const RawReply reply = rawExchange(ip, "estats");
            QVERIFY(reply.closedByMiner && reply.bytes.size() >= 2);
            QStringDecoder decoder(QStringDecoder::Utf8);
            // Decoded only so the decoder can report invalid UTF-8.
            [[maybe_unused]] const QString text = decoder(reply.bytes);
            QVERIFY(decoder.hasError());
            break;
        }
        case SimFault::HugeReply: {
            const RawReply reply = rawExchange(ip, "ascset|0,ip");
            QVERIFY(reply.closedByMiner);
            // Exactly the configured size, with the normal reply at the front and padding after
            // it.
            QCOMPARE(reply.bytes.size(), 3 * 1024 * 1024);
            QVERIFY(reply.bytes.startsWith("STATUS=I,") && reply.bytes.contains(settings));
            QVERIFY(reply.bytes.trimmed().endsWith('|')); // padded, still the reply
            break;
        }
        case SimFault::EndlessReply: {
            // Stops at 16 MiB or after 5 s; the connection must still be open at that point.
            const RawReply reply = rawExchange(ip, 4028, {"estats"}, 5000, 16 * 1024 * 1024);
            QVERIFY(!reply.closedByMiner);
            QVERIFY(reply.bytes.size() >= 16 * 1024 * 1024);
            QVERIFY(reply.bytes.startsWith("STATUS=S"));
            break;
        }
        case SimFault::SlowTrickle: {
            const RawReply reply = rawExchange(ip, "ascset|0,ip", 5000);
            QVERIFY(reply.closedByMiner);
            QVERIFY(reply.bytes.startsWith("STATUS=I,") && reply.bytes.contains(settings) && reply.bytes.endsWith('|'));
            QVERIFY(reply.firstChunkBytes <= 16);
            // Each 16-byte chunk but the first follows a 50 ms pause: a 160-byte reply is 10
            // chunks and 9 pauses, so at least 450 ms.
            const qint64 steps = reply.bytes.size() / 16 - 1;
            QVERIFY2(reply.elapsedMs >= steps * 50, qPrintable(QString::number(reply.elapsedMs)));
            break;
        }
        case SimFault::Refuse:
            // The connection itself is refused, before any command is sent.
            QVERIFY(rawExchange(ip, "estats").refused);
            break;
        default:
            // Reached only by a fault in the data list with no case here.
            QFAIL("no case");
        }
        // The neighbours are unaffected.
        QVERIFY(ask(base + ".3", "estats").startsWith("STATUS=S"));
    }

    // The three ways a scan finds nobody at work, as the program's client meets them: an absent host never
    // answers the connect, a silent miner takes the connection and never replies, a refused address says no at once.
    void clientTellsAbsentFromSilentAndRefused_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<Dial>("ports"); // both the API and the web port, dialled once the client has given up
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        QTest::addColumn<int>("heard");
        // Nobody answers the connect, so the client gives up after its 300 ms and logs a timeout.
        QTest::newRow("absent") << int(SimFault::Absent) << Dial::InProgress << "Connection timed out after 300 ms"
                                << 300 << 2000 << 0;
        // The connect succeeds and the command is heard, but no reply comes; the client fails
        // without logging a connect error.
        QTest::newRow("silent") << int(SimFault::Silent) << Dial::Connected << "" << 300 << 2000 << 1;
        // Refused at once, so the client fails in under 300 ms.
        QTest::newRow("refuse") << int(SimFault::Refuse) << Dial::Refused << "Connection refused" << 0 << 300 << 0;
    }
    void clientTellsAbsentFromSilentAndRefused() {
        QFETCH(int, fault);
        QFETCH(Dial, ports);
        QFETCH(QString, logged);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        QFETCH(int, heard);
        SimFarmOptions options = mixedFarm(".1-3");
        options.httpPort = 18080;
        // One faulted address in a three-miner farm; the web port is open so it can be dialled
        // too.
        options.faults = {{SimFault(fault), base + ".2", 0}};
        SimFarm &f = startFarm(options);
        const QString ip = base + ".2";

        // Made before the request so only lines written by it are counted.
        const LogWatch log;
        QElapsedTimer clock;
        clock.start();
        const std::optional<QString> reply = TcpUtils::sendTcpRequest(ip, 4028, "estats", 300, 300);
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(!reply, qPrintable(reply.value_or(QString())));
        QVERIFY2(elapsed >= minMs && elapsed < maxMs, qPrintable(QString::number(elapsed)));
        // Exactly one line with the error-2 prefix when a message is expected and none otherwise;
        // the next check pins its text.
        QCOMPARE(log.count("TCP 错误2: "), logged.isEmpty() ? 0 : 1);
        QCOMPARE(log.count("TCP 错误2: " + logged), logged.isEmpty() ? 0 : 1);
        // The error-1 prefix must never appear for any of the three faults.
        QCOMPARE(log.count("TCP 错误1: "), 0);

        // Every later attempt fares the same, on either port.
        QCOMPARE(dial(ip, 4028, 300), ports);
        QCOMPARE(dial(ip, 18080, 300), ports);
        if (SimFault(fault) == SimFault::Silent)
            QTRY_COMPARE(f.state(ip).commandCounts.value("estats"), heard);
        else
            QCOMPARE(f.state(ip).commandsReceived, heard);
        QVERIFY(ask(base + ".3", "estats").startsWith("STATUS=S"));
    }

    // The usual scan target: most addresses absent, a few miners among them.
    void absentShareFromTheCommandLine() {
        // The help text must list the absent fault with its description.
        QVERIFY(
            simHelpText().contains(QRegularExpression("absent +drops connection attempts like a powered-off host")));
        // 40 addresses with 95% absent: 38 absent, 2 present.
        const SimCommandLine line =
            parseSimCommandLine({"--segment", base + ".1-40", "--fault", "absent=95%", "--seed", "3"});
        QVERIFY2(line.error.isEmpty(), qPrintable(line.error));
        SimFarm &f = startFarm(line.options);
        QStringList absent;
        QStringList present;
        for (const SimMinerState &state : f.states())
            (state.fault == SimFault::Absent ? absent : present) << state.ip;
        QCOMPARE(absent.size(), 38);
        // All 38 share one 300 ms wait, and none completes its handshake.
        const QList<Dial> dialled = dialAll(absent, 4028, 300);
        QCOMPARE(dialled.count(Dial::InProgress), absent.size());
        for (const QString &ip : present)
            QVERIFY(ask(ip, "estats").startsWith("STATUS=S"));
    }

    // A farm is mostly absent addresses: each costs one descriptor, and the budget counts them.
    void manyAbsentAddressesWithinTheDescriptorBudget() {
        // 2,000 addresses need eight /24s: this test alone uses 127.252/16, a block per process.
        const int block = int(getpid() % 32) * 8;
        // Eight third-octet values times 250 hosts make 2000 addresses.
        const QString segment = QStringLiteral("127.252.%1-%2.1-250").arg(block).arg(block + 7);
        SimFarmOptions options;
        options.segments = {segment};
        // An empty address with 100 percent makes every miner absent.
        options.faults = {{SimFault::Absent, "", 100}};
        const int before = openDescriptors();
        SimFarm &f = startFarm(options);
        const int held = openDescriptors() - before;
        QVERIFY2(held >= 2000 && held <= 2002, qPrintable(QString::number(held))); // plus the loop's epoll and wake
        // The estimate must cover what the farm actually holds.
        QVERIFY(SimFarm::descriptorsNeeded(0, false, 2000) >= held);
        QCOMPARE(SimFarm::descriptorsNeeded(0, true, 2000), SimFarm::descriptorsNeeded(4000, false));
        const QList<Dial> dialled = dialAll(f.addresses(), 4028, 300);
        // 300 ms after the dial, all 2000 still wait for a handshake.
        QCOMPARE(dialled.count(Dial::InProgress), 2000);
        farm.reset();
        // Dropping the farm gives back every descriptor it took.
        QCOMPARE(openDescriptors(), before);

        // Below the budget the simulator says so before it takes any address.
        QProcess tooMany;
        // The shell lowers the descriptor limit to 1500 and then execs the simulator, so the limit
        // applies to the simulator process.
        tooMany.start(
            "/bin/sh",
            {"-c",
             QStringLiteral("ulimit -n 1500 && exec %1 --segment %2 --fault absent=100%").arg(MINERSIM_BIN, segment)});
        QVERIFY(tooMany.waitForFinished(10000));
        // Exit code 1 with the message on standard error, instead of starting.
        QCOMPARE(tooMany.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(tooMany.readAllStandardError());
        QVERIFY2(said.contains("2000 absent addresses need about 2256 file descriptors"), qPrintable(said));
    }

    void commandsArriveInPieces_data() {
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("json split") << QList<QByteArray>{"{\"command\":", "\"version\"}"} << "\"VERSION\"";
        // "est" and "ats" are joined into one estats command.
        QTest::newRow("plain split") << QList<QByteArray>{"est", "ats"} << "STATUS=S,";
        // Not recognisable as any command, so the reply comes only after the idle gap.
        QTest::newRow("unknown text after the pause") << QList<QByteArray>{"hello"} << "Msg=Invalid command";
    }
    void commandsArriveInPieces() {
        QFETCH(QList<QByteArray>, parts);
        QFETCH(QString, expected);
        SimFarmOptions options = mixedFarm(".1");
        options.tesselPercent = 100;
        // The 20 ms gap between parts below is well inside this 150 ms idle gap, so split parts
        // are read as one command.
        options.idleGapMs = 150;
        startFarm(options);
        const RawReply reply = rawExchange(base + ".1", 4028, parts, kReplyMs, -1, 20);
        QVERIFY(reply.closedByMiner);
        QVERIFY2(reply.bytes.contains(expected.toUtf8()), reply.bytes.left(200).constData());
        if (parts.size() == 1)
            QVERIFY(reply.elapsedMs >= 150); // nothing recognisable: answered after the pause
    }

    void latencyDelaysRepliesWithoutBlockingOthers() {
        SimFarmOptions options = mixedFarm(".1-10");
        // Each reply is held back 200 to 300 ms.
        options.latencyMinMs = 200;
        options.latencyMaxMs = 300;
        startFarm(options);
        QElapsedTimer clock;
        clock.start();
        QList<RawReply> replies(10);
        std::vector<std::thread> clients;
        for (int i = 0; i < 10; ++i)
            clients.emplace_back([&, i] { replies[i] = rawExchange(base + "." + QString::number(i + 1), "estats"); });
        for (std::thread &client : clients)
            client.join();
        for (const RawReply &reply : replies)
            QVERIFY(reply.closedByMiner && reply.elapsedMs >= 200 && !reply.bytes.isEmpty());
        // Taken one after another, ten replies would need at least 2000 ms; under 1500 ms shows
        // the delays overlap.
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed()))); // waited side by side
    }

    void rebootAndNewAddress() {
        SimFarmOptions options = mixedFarm();
        // A rebooted board is down for 300 ms.
        options.rebootDownMs = 300;
        SimFarm &f = startFarm(options);
        const QString tessel = firstOfKind(f, SimMinerKind::Tessel);
        const QString q905 = firstOfKind(f, SimMinerKind::TesselQ905);
        const QString dna = f.state(tessel).dna;

        // An ordinary board takes its static address at the reboot and is away for a moment.
        ask(tessel, QStringLiteral("ascset|0,ip,s,%1.200,255.255.255.0,%1.254").arg(base));
        // The new static address is not used yet; the board still answers at its old one.
        QVERIFY(ask(tessel, "estats").contains(dna));
        QVERIFY(ask(tessel, "ascset|0,reboot,1").contains("STATUS=S"));
        // During the reboot neither the old nor the new address accepts connections.
        QVERIFY(rawExchange(tessel, "estats").refused);
        QVERIFY(rawExchange(base + ".200", "estats").refused);
        // Retried for up to 3 s until the board answers at its new address.
        QTRY_VERIFY_WITH_TIMEOUT(ask(base + ".200", "estats").contains(dna), 3000);
        // The old address stays refused after the move.
        QVERIFY(rawExchange(tessel, "estats").refused);
        QCOMPARE(f.state(base + ".200").originalIp, tessel);
        QVERIFY(f.addresses().contains(base + ".200"));

        // A Q905 board moves at once and does not reboot; another miner's address is not taken.
        ask(q905, QStringLiteral("ascset|0,ip,s,%1.201,255.255.255.0,%1.254").arg(base));
        // A Q905 answers at once at the new address, with no reboot.
        QVERIFY(ask(base + ".201", "ascset|0,ip").contains("IP[S " + base + ".201"));
        const QString antminer = firstOfKind(f, SimMinerKind::Antminer);
        // Asks the moved Q905 to take the address of an Antminer-kind miner.
        ask(base + ".201", QStringLiteral("ascset|0,ip,s,%1,255.255.255.0,%2.254").arg(antminer, base));
        QVERIFY(ask(antminer, "estats").contains("Code=14")); // still the Antminer there
        // The Q905 moved without counting a reboot.
        QCOMPARE(f.state(base + ".201").reboots, 0);
    }

    // The identification LED as an operator lights it at the rack, and addresses the loopback farm cannot serve.
    void pressedLedAndAddressesOutsideLoopback() {
        SimFarm &f = startFarm(mixedFarm());
        const QString tessel = firstOfKind(f, SimMinerKind::Tessel);
        const QString q905 = firstOfKind(f, SimMinerKind::TesselQ905);
        // setLed returns true for miners of the farm.
        QVERIFY(f.setLed(tessel, true) && f.setLed(q905, true));
        // .250 is outside the .1-9 range, so setLed refuses it.
        QVERIFY(!f.setLed(base + ".250", true));
        QVERIFY(ask(tessel, "ascset|0,led,0-5").contains("LED[1]"));
        QVERIFY(ask(q905, "ascset|0,led,0-255").contains("LED[170]"));

        // An address outside loopback is refused with an error status on both kinds.
        QVERIFY(ask(tessel, "ascset|0,ip,s,10.0.0.5,255.255.255.0,10.0.0.1").contains("STATUS=E"));
        QVERIFY(ask(q905, "ascset|0,ip,s,10.0.0.6,255.255.255.0,10.0.0.1").contains("STATUS=E"));
        // After the reboot the Tessel board still answers at its own address, so the refused
        // setting never took effect.
        ask(tessel, "ascset|0,reboot,1");
        QTRY_VERIFY_WITH_TIMEOUT(ask(tessel, "estats").contains(f.state(tessel).dna), 3000);
        // The Q905 did not move either.
        QCOMPARE(f.state(q905).ip, q905);
    }

    void refusesWhatItCannotServe_data() {
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QList<SimFaultRule>>("faults");
        QTest::addColumn<QString>("message");
        QTest::newRow("private address") << QStringList{"10.10.1.5"} << QList<SimFaultRule>{} << "127.0.0.0/8";
        QTest::newRow("private range") << QStringList{"127.0.0.1", "192.168.1.1-3"} << QList<SimFaultRule>{}
                                       << "127.0.0.0/8";
        QTest::newRow("just above loopback") << QStringList{"128.0.0.1"} << QList<SimFaultRule>{} << "127.0.0.0/8";
        QTest::newRow("not a segment") << QStringList{"127.0.0"} << QList<SimFaultRule>{} << "not a segment";
        // The third octet runs from 9 down to 3.
        QTest::newRow("reversed range") << QStringList{"127.0.9-3.1"} << QList<SimFaultRule>{} << "reversed";
        QTest::newRow("fault outside the farm")
            << QStringList{"127.0.0.1"} << QList<SimFaultRule>{{SimFault::Silent, "127.0.0.2", 0}} << "not among";
        // 60 plus 50 percent is 110 percent.
        QTest::newRow("fault shares over 100%")
            << QStringList{"127.0.0.1"} << QList<SimFaultRule>{{SimFault::Silent, "", 60}, {SimFault::Garbage, "", 50}}
            << "more than 100%";
    }
    void refusesWhatItCannotServe() {
        QFETCH(QStringList, segments);
        QFETCH(QList<SimFaultRule>, faults);
        QFETCH(QString, message);
        SimFarmOptions options;
        options.segments = segments;
        options.faults = faults;
        // Built directly rather than through startFarm, so the member farm is untouched and the
        // failure is checked instead of ending the run.
        SimFarm refused(options);
        QString error;
        QVERIFY(!refused.start(&error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(!refused.isRunning());
    }

    void sameSeedSameFarm() {
        SimFarmOptions options = mixedFarm(".1-20");
        options.tesselPercent = 50;
        options.q905Percent = 25;
        options.antminerPercent = 25;
        // A random 10% garbage share plus one silent miner at .3.
        options.faults = {{SimFault::Garbage, "", 10}, {SimFault::Silent, base + ".3", 0}};
        // Each call replaces the member farm through startFarm, so two calls build two successive
        // farms from the same options.
        auto describe = [this](const SimFarmOptions &o) {
            startFarm(o);
            QStringList lines;
            for (const SimMinerState &s : farm->states())
                lines
                    << QStringList{s.ip,  simKindName(s.kind), simFaultName(s.fault), s.dna, s.model, s.firmwareVersion,
                                   s.mac, s.pools[0].url}
                           .join(' ');
            // Readings come from the seed too: the stats text without its clock values.
            lines << ask(base + ".1", "estats").remove(QRegularExpression("When=\\d+|Elapsed[=\\[]\\d+|LW\\[\\d+"));
            return lines;
        };
        const QStringList first = describe(options);
        QCOMPARE(describe(options), first);
        // 20 miners split 50/25/25 give 10, 5 and 5.
        QCOMPARE(first.filter(" tessel ").size(), 10);
        QCOMPARE(first.filter(" q905 ").size(), 5);
        QCOMPARE(first.filter(" antminer ").size(), 5);
        // 10% of 20 is 2 garbage miners.
        QCOMPARE(first.filter(" garbage ").size(), 2);
        // The third listed miner is expected to be .3, the one made silent.
        QVERIFY(first[2].contains(" silent "));
        options.seed = 12;
        // A different seed must give a different farm.
        QVERIFY(describe(options) != first);
    }

    void commandLine_data() {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("error"); // part of the message; empty when the line is valid
        // A valid line: every option the parser takes, in one command.
        QTest::newRow("full example") << "--segment 127.1.0.1-200 --segment 127.1.1.1-50 --mix "
                                         "tessel=70,q905=20,antminer=10 --seed 42 --latency 20-80 --fault "
                                         "silent=127.1.0.5 --fault garbage=5% --http-port 8080"
                                      << "";
        QTest::newRow("no segment") << "--seed 4"
                                    << "--segment";
        // The message lists the valid fault names.
        QTest::newRow("unknown fault") << "--segment 127.0.0.1 --fault sulky=5%"
                                       << "silent, one-char";
        QTest::newRow("bad share") << "--segment 127.0.0.1 --fault garbage=150%"
                                   << "0% to 100%";
        QTest::newRow("unknown kind") << "--segment 127.0.0.1 --mix whatsminer=5"
                                      << "unknown kind";
        QTest::newRow("reversed latency") << "--segment 127.0.0.1 --latency 80-20"
                                          << "MIN-MAX";
        QTest::newRow("unknown option") << "--segment 127.0.0.1 --verbose"
                                        << "--verbose";
    }
    void commandLine() {
        QFETCH(QString, arguments);
        QFETCH(QString, error);
        // Arguments are split on single spaces, so no argument may contain a space.
        const SimCommandLine line = parseSimCommandLine(arguments.split(' '));
        // For a valid row the expected error is empty, which every message contains, so the second
        // condition requires the message to be empty too; for an invalid row it must contain the
        // expected text.
        QVERIFY2(line.error.contains(error) && line.error.isEmpty() == error.isEmpty(), qPrintable(line.error));
        if (!error.isEmpty())
            return;
        const SimFarmOptions &o = line.options;
        QCOMPARE(o.segments, (QStringList{"127.1.0.1-200", "127.1.1.1-50"}));
        QCOMPARE((QList<int>{o.tesselPercent, o.q905Percent, o.antminerPercent}), (QList<int>{70, 20, 10}));
        QCOMPARE(o.seed, 42u);
        QCOMPARE((QList<int>{o.latencyMinMs, o.latencyMaxMs}), (QList<int>{20, 80}));
        QCOMPARE(o.faults.size(), 2);
        // The first --fault names an address, the second a share.
        QCOMPARE(o.faults[0].address, QStringLiteral("127.1.0.5"));
        QCOMPARE(o.faults[1].fault, SimFault::Garbage);
        QCOMPARE(o.faults[1].percent, 5);
        QCOMPARE(o.httpPort, quint16(8080));
        // The help text lists the invalid-utf8 fault as well.
        QVERIFY(simHelpText().contains("invalid-utf8"));
    }

    // A listing beside a running simulator prints the farm and ends; it takes no address from it.
    void listPrintsTheFarmAndExits() {
        startFarm(mixedFarm(".1-3"));
        QProcess list;
        // The same options as the running farm, with --list, while that farm holds the addresses.
        list.start(MINERSIM_BIN,
                   {"--segment", base + ".1-3", "--mix", "tessel=34,q905=33,antminer=33", "--seed", "11", "--list"});
        QVERIFY(list.waitForFinished(10000));
        QCOMPARE(list.exitStatus(), QProcess::NormalExit);
        QCOMPARE(list.exitCode(), 0);
        const QString printed = QString::fromLocal8Bit(list.readAllStandardOutput());
        // Three miners, matching the running farm's .1-3.
        QVERIFY2(printed.contains("would serve 3 miners"), qPrintable(printed));
        for (const QString &ip : farm->addresses())
            QVERIFY2(printed.contains(ip + " ") && printed.contains(farm->state(ip).dna), qPrintable(printed));
        const QString tessel = firstOfKind(*farm, SimMinerKind::Tessel);
        // After the listing ends, the running farm still answers.
        QVERIFY(ask(tessel, "estats").contains(farm->state(tessel).dna));
    }
};

RIGWELL_TEST_MAIN(TestMinerSim)
#include "test_minersim.moc"
