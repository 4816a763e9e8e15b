#include "engine/scan_workers.h"
#include "miner/exchange_loop.h"
#include "miner/tcp_utils.h"
#include "model/miner_family.h"
#include "sim_farm.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

#include <cstdint>
#include <thread>

#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kTimeoutMs = 400;

// The reply with every number masked: the miners' replies carry clocks that tick between two exchanges.
std::optional<QString> masked(std::optional<QString> reply) {
    if (reply)
        reply->replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("#"));
    return reply;
}

class EventFd {
public:
    EventFd() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~EventFd() { ::close(m_fd); }
    int fd() const { return m_fd; }
    void signal() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_fd, &one, sizeof one);
    }

private:
    int m_fd;
};

} // namespace

// The exchange loop against a small simulated farm on this test's own loopback addresses: one miner per way of
// misbehaving, plus the scan routine that runs on the loop.
class TestExchangeLoop : public QObject {
    Q_OBJECT

    std::unique_ptr<SimFarm> farm;
    QString base;

    QString at(int host) const { return base + "." + QString::number(host); }

private slots:
    void initTestCase() {
        base = rigwell::test::loopbackBase();
        SimFarmOptions options;
        options.segments = {base + ".1-10"};
        options.tesselPercent = 100;
        options.q905Percent = 0;
        options.antminerPercent = 0;
        options.trickleBytes = 256; // the whole reply arrives in pieces well within the time-out
        options.trickleIntervalMs = 5;
        options.faults = {{SimFault::Silent, at(2), 0},           {SimFault::Refuse, at(3), 0},
                          {SimFault::OneCharThenClose, at(4), 0}, {SimFault::Garbage, at(5), 0},
                          {SimFault::HugeReply, at(6), 0},        {SimFault::SlowTrickle, at(7), 0},
                          {SimFault::InvalidUtf8, at(8), 0},      {SimFault::EndlessReply, at(9), 0},
                          {SimFault::Absent, at(10), 0}};
        farm = std::make_unique<SimFarm>(options);
        QString error;
        QVERIFY2(farm->start(&error), qPrintable(error));
    }

    // Every way a miner answers gives the reply the blocking exchange gives, with all of them in flight at once.
    void repliesMatchTheBlockingExchange() {
        struct Case {
            int host;
            const char *name;
            bool present;
        };
        const QList<Case> cases{{1, "normal", true},         {2, "silent", false},       {3, "refused", false},
                                {4, "one character", false}, {5, "garbage", true},       {6, "huge", false},
                                {7, "slow trickle", true},   {8, "invalid UTF-8", true}, {9, "endless", false},
                                {10, "absent", false}};
        constexpr int rounds = 3;
        ExchangeLoop loop;
        QHash<QString, QList<std::optional<QString>>> looped;
        QStringList refused;    // only where the connect itself was refused, not where nothing answered
        QStringList overflowed; // only where something answered past the cap
        for (int round = 0; round < rounds; ++round)
            for (const Case &c : cases)
                loop.start({at(c.host), 4028, "estats", kTimeoutMs, kTimeoutMs},
                           {nullptr,
                            [&looped, ip = at(c.host)](std::optional<QByteArray> reply) {
                                looped[ip] << (reply ? std::optional(QString::fromUtf8(*reply)) : std::nullopt);
                            },
                            [&refused, ip = at(c.host)] { refused << ip; },
                            [&overflowed, ip = at(c.host)] { overflowed << ip; }});
        QCOMPARE(loop.exchangesInFlight(), rounds * int(cases.size()));
        QVERIFY(loop.run());
        QCOMPARE(loop.exchangesInFlight(), 0);
        QCOMPARE(refused, QStringList(rounds, at(3)));
        overflowed.sort();
        QCOMPARE(overflowed, QStringList(rounds, at(6)) + QStringList(rounds, at(9)));

        for (const Case &c : cases) {
            const std::optional<QString> blocking =
                TcpUtils::sendTcpRequest(at(c.host), 4028, "estats", kTimeoutMs, kTimeoutMs);
            QCOMPARE(looped.value(at(c.host)).size(), rounds);
            for (const std::optional<QString> &reply : looped.value(at(c.host))) {
                QVERIFY2(reply.has_value() == c.present,
                         qPrintable(QString(c.name) + ": " + reply.value_or("-").left(80)));
                if (c.host == 5) // junk differs each time; its length is all that can match
                    QVERIFY2(reply->size() >= 96, c.name);
                else
                    QVERIFY2(masked(reply) == masked(blocking), c.name);
            }
        }
    }

    // Each exchange keeps its own deadlines: silence ends at the exchange's reply time-out, and a reply of one
    // character is only reported once that time-out has run out.
    void eachExchangeEndsAtItsOwnTimeOut() {
        ExchangeLoop loop;
        QStringList order;
        const auto track = [&order](const QString &name) {
            return ExchangeLoop::Callbacks{nullptr, [&order, name](std::optional<QByteArray>) { order << name; }, {}};
        };
        loop.start({at(2), 4028, "estats", kTimeoutMs, 600}, track("silent 600"));
        loop.start({at(4), 4028, "estats", kTimeoutMs, 350}, track("one character 350"));
        loop.start({at(2), 4028, "estats", kTimeoutMs, 100}, track("silent 100"));
        loop.start({at(1), 4028, "estats", kTimeoutMs, 5000}, track("normal"));
        QVERIFY(loop.run());
        QCOMPARE(order, (QStringList{"normal", "silent 100", "one character 350", "silent 600"}));
    }

    // A stop ends a loop of exchanges that would wait half a minute, and none of them reports.
    void stopEventEndsTheLoopAtOnce() {
        EventFd stop;
        ExchangeLoop loop(stop.fd());
        int reported = 0;
        for (int i = 0; i < 200; ++i)
            loop.start({at(2), 4028, "estats", 30000, 30000}, {nullptr, [&reported](auto) { ++reported; }, {}});
        std::thread stopper([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            stop.signal();
        });
        QElapsedTimer clock;
        clock.start();
        const bool ranOut = loop.run();
        const qint64 elapsedMs = clock.elapsed();
        stopper.join();
        qInfo("loop of 200 silent exchanges ended %lld ms after it started (stop at 50 ms)", elapsedMs);
        QVERIFY(!ranOut);
        QVERIFY(elapsedMs < 30000);
        QCOMPARE(reported, 0);
    }

    // A connect that fails for want of a resource (here: descriptors, as a full neighbour table or socket buffers
    // would on a large LAN) is tried again after a short back-off: the address answers once the resource is back,
    // instead of being counted as one without a miner.
    void resourceErrorsAreRetriedNotCountedAsSilence() {
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        ExchangeLoop loop; // its own descriptors first
        const int lowestFree = ::dup(0);
        QVERIFY(lowestFree >= 0);
        ::close(lowestFree);
        rlimit starved = saved;
        starved.rlim_cur = rlim_t(lowestFree); // the next socket() finds no descriptor number left
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &starved), 0);

        std::optional<QByteArray> reply;
        QElapsedTimer clock;
        clock.start();
        loop.start({at(1), 4028, "estats", kTimeoutMs, kTimeoutMs},
                   {nullptr, [&reply](std::optional<QByteArray> answer) { reply = std::move(answer); }, {}});
        constexpr int starvedMs = 150;
        loop.callAt(ExchangeLoop::Clock::now() + std::chrono::milliseconds(starvedMs),
                    [&saved] { ::setrlimit(RLIMIT_NOFILE, &saved); });
        const bool ran = loop.run();
        ::setrlimit(RLIMIT_NOFILE, &saved);
        QVERIFY(ran);
        QVERIFY2(reply.has_value(), "a descriptor shortage was taken for an address without a miner");
        QVERIFY(reply->startsWith("STATUS=S"));
        QVERIFY(clock.elapsed() >= starvedMs);
    }

    // The scan routine on a farm of both families, with miners that answer late: each family's results arrive in
    // shard order, each address once; an address that refuses or never answers the connect costs one connect and
    // one log line for both families;
    // a block goes out a short while after its first entry instead of waiting behind a silent address.
    void scanRoutineKeepsShardOrderWithOneConnectPerAddress() {
        SimFarmOptions options;
        options.segments = {base + ".20-40"};
        options.tesselPercent = 60;
        options.q905Percent = 10;
        options.antminerPercent = 30;
        options.seed = 3;
        options.latencyMinMs = 1;
        options.latencyMaxMs = 40;
        options.faults = {{SimFault::Silent, at(25), 0}, {SimFault::Refuse, at(30), 0}, {SimFault::Absent, at(31), 0}};
        SimFarm mixed(options);
        QString error;
        QVERIFY2(mixed.start(&error), qPrintable(error));
        QList<ScanIpModel> shard;
        QStringList expected;
        for (int host = 20; host <= 40; ++host) {
            ScanIpModel address;
            address.ip = at(host);
            address.port = 4028;
            shard << address;
            expected << at(host);
        }

        WorkerPass pass;
        QHash<int, QList<QList<MachineResult>>> blocks;
        connect(&pass, &WorkerPass::results, this,
                [&](const MachineResultBlock &block) { blocks[block.tag] << block.results; });
        QSignalSpy finished(&pass, &WorkerPass::finished);
        QVERIFY(pass.start({[shard](const WorkerContext &context) {
            ScanWorkers::isolatePingReplies(ScanWorkers::targetsOf(shard), context, {1500, 8});
        }}));
        QVERIFY(finished.wait(20000));

        for (const MinerFamily family : {MinerFamily::Tessel, MinerFamily::Antminer}) {
            QStringList keys;
            QHash<QString, QStringList> values;
            for (const QList<MachineResult> &block : blocks.value(int(family)))
                for (const MachineResult &result : block) {
                    keys << result.key;
                    values[result.key] = result.values;
                }
            QCOMPARE(keys, expected);
            for (const QString &ip : {at(25), at(30), at(31)})
                QCOMPARE(values.value(ip), QStringList{"未响应"});
            for (const SimMinerState &miner : mixed.states()) {
                if (miner.fault != SimFault::None)
                    continue;
                const bool answers = (miner.kind == SimMinerKind::Antminer) == (family == MinerFamily::Antminer);
                if (answers)
                    QCOMPARE(values.value(miner.ip).size(), family == MinerFamily::Tessel ? 4 : 2);
                QCOMPARE(miner.commandCounts.value(family == MinerFamily::Tessel ? "estats" : "stats"), 1);
            }
        }
        // The addresses before the silent one went out without waiting for its time-out.
        QCOMPARE(blocks.value(int(MinerFamily::Tessel)).first().size(), 5);
        QCOMPARE(mixed.state(at(25)).commandCounts.value("estats"), 1);
        QCOMPARE(mixed.state(at(25)).commandCounts.value("stats"), 1);

        QFile log(QStringLiteral("log_file1.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QCOMPARE(text.count("TCP 错误2: Connection refused, address = " + at(30) + ","), 1);
        QCOMPARE(text.count("TCP 错误2: Connection timed out after 1500 ms, address = " + at(31) + ","), 1);
    }
};

RIGWELL_TEST_MAIN(TestExchangeLoop)
#include "test_exchange_loop.moc"
