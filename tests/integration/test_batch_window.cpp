#include "controller/batch_command_runner.h"
#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "engine/batch_workers.h"
#include "fake_ui_port.h"
#include "farm_fixture.h"
#include "miner/command_vocabulary.h"
#include "model/miner_family.h"
#include "test_env.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include <sys/socket.h>

namespace {

// Miners of the test's own that hold every command `holdMs` before they answer, so that the test sees how many
// exchanges a batch had open at once and when each ran. Like a real miner, each closes after its one reply; the
// silent ones never answer.
class HoldingMiners : public QObject {
public:
    struct Exchange {
        QString ip;
        QByteArray command;
        qint64 acceptedMs = 0;
        qint64 answeredMs = -1; // -1 while held
    };

    HoldingMiners(const QStringList &ips, int holdMs, const QStringList &silent = {})
        : m_holdMs(holdMs), m_silent(silent.begin(), silent.end()) {
        m_clock.start();
        for (const QString &ip : ips) {
            auto *server = new QTcpServer(this);
            if (!server->listen(QHostAddress(ip), 4028))
                m_error += ip + QStringLiteral(": ") + server->errorString() + QLatin1Char(' ');
            connect(server, &QTcpServer::newConnection, this, [this, server, ip] {
                while (QTcpSocket *socket = server->nextPendingConnection())
                    accept(socket, ip);
            });
        }
    }

    QString error() const { return m_error; }
    const QList<Exchange> &exchanges() const { return m_exchanges; }
    QStringList commandsOf(const QString &ip) const {
        QStringList commands;
        for (const Exchange &exchange : m_exchanges)
            if (exchange.ip == ip)
                commands << QString::fromUtf8(exchange.command);
        return commands;
    }
    int openSockets() const { return m_open; }

    // The most exchanges held at once, from each one's accept to its answer. A batch may start the next machine
    // only after an answer, and the accept is seen after the connect, so this never counts more than were open.
    int peak() const {
        QList<std::pair<qint64, int>> events;
        for (const Exchange &exchange : m_exchanges) {
            events.append({exchange.acceptedMs, 1});
            if (exchange.answeredMs >= 0)
                events.append({exchange.answeredMs, -1});
        }
        std::sort(events.begin(), events.end()); // an answer sorts before an accept of the same moment
        int open = 0;
        int most = 0;
        for (const auto &[at, change] : events)
            most = std::max(most, open += change);
        return most;
    }

private:
    void accept(QTcpSocket *socket, const QString &ip) {
        const qsizetype index = m_exchanges.size();
        m_exchanges.append({ip, {}, m_clock.elapsed()});
        ++m_open;
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, index] { m_exchanges[index].command += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --m_open;
            socket->deleteLater();
        });
        if (m_silent.contains(ip))
            return;
        QTimer::singleShot(m_holdMs, socket, [this, socket, index] {
            m_exchanges[index].answeredMs = m_clock.elapsed();
            socket->write("STATUS=S,When=0,Code=1,Msg=ok|");
            socket->flush();
            // Half-closed: the reply ends, and the client's own close ends the connection.
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        });
    }

    int m_holdMs;
    QSet<QString> m_silent;
    QElapsedTimer m_clock;
    QString m_error;
    QList<Exchange> m_exchanges;
    int m_open = 0;
};

QList<ScanIpModel> itemsAt(const QStringList &ips, MinerFamily family = MinerFamily::Tessel) {
    QList<ScanIpModel> items;
    for (const QString &ip : ips) {
        ScanIpModel item;
        item.ip = ip;
        item.targetIp = ip;
        item.port = 4028;
        item.machineType = MinerFamilies::machineTypeText(family);
        items << item;
    }
    return items;
}

QString logText() {
    QFile file(QStringLiteral("./log_file1.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// How many machines a batch keeps in flight: a window per worker from the in-flight setting, one at a time for a
// lone reboot or wake with the thread delay after each, retries that wait on the loop, and a stop that ends a
// worker at once. Every address is this test's own loopback /24.
class TestBatchWindow : public QObject {
    Q_OBJECT

    FakeUiPort ui;
    std::unique_ptr<PcHomeController> controller;
    QString base;
    static constexpr int kHoldMs = 300;

    BatchCommandRunner &runner() { return controller->operations().batches(); }
    QStringList addresses(int first, int count) const {
        QStringList ips;
        for (int i = 0; i < count; ++i)
            ips << base + QStringLiteral(".%1").arg(first + i);
        return ips;
    }
    MachineOperationOutcome runBatch(const QList<ScanIpModel> &items, const QStringList &commands) {
        QSignalSpy finished(&runner(), &BatchCommandRunner::batchFinished);
        runner().multiCommonAction(runner().shardsOf(items), commands);
        if (finished.isEmpty() && !finished.wait(60000))
            return {{}, {}, -1, true};
        return finished.first().at(1).value<MachineOperationOutcome>();
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<MachineOperationOutcome>();
        QVERIFY(rigwell::test::startServices(1));
        base = rigwell::test::loopbackBase();
        controller = std::make_unique<PcHomeController>(HomeServices::registered(&ui));
    }

    void init() {
        PlaceService::to()->scan().changeAutoScanThreadCount(1);
        PlaceService::to()->scan().changeInFlightAddresses(ScanSettingsStore::defaultInFlightAddresses);
        runner().setTimeoutMs(5000);
    }

    void windowBoundsTheMachinesInFlight_data() {
        QTest::addColumn<int>("workers");
        QTest::addColumn<int>("inFlight");
        QTest::addColumn<int>("machines");
        QTest::addColumn<bool>("antminer");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("received"); // what each machine gets, in order
        QTest::addColumn<int>("peak");
        QTest::addColumn<int>("pauses");

        const QStringList led{QString(MinerCommand::ledOn)};
        const QStringList reboot{QString(MinerCommand::reboot)};
        const QStringList dhcp{QStringLiteral("ascset|0,ip,d"), QString(MinerCommand::reboot)};
        QTest::newRow("LED, a window of four") << 1 << 4 << 12 << false << led << led << 4 << 0;
        QTest::newRow("LED, two workers share six") << 2 << 6 << 12 << false << led << led << 6 << 0;
        QTest::newRow("LED, the whole shard at once") << 1 << 4096 << 12 << false << led << led << 12 << 0;
        QTest::newRow("DHCP: each machine its commands in order") << 1 << 4096 << 6 << false << dhcp << dhcp << 6 << 0;
        QTest::newRow("wake on Tessel: one at a time") << 1 << 4096 << 4 << false << reboot << reboot << 1 << 4;
        QTest::newRow("wake on Tessel: one per worker") << 2 << 4096 << 4 << false << reboot << reboot << 2 << 4;
        QTest::newRow("restart on Antminer: no pause")
            << 1 << 4096 << 4 << true << reboot << QStringList{QString(MinerCommand::antminerRestart)} << 4 << 0;
    }

    void windowBoundsTheMachinesInFlight() {
        QFETCH(int, workers);
        QFETCH(int, inFlight);
        QFETCH(int, machines);
        QFETCH(bool, antminer);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, received);
        QFETCH(int, peak);
        QFETCH(int, pauses);
        PlaceService::to()->scan().changeAutoScanThreadCount(workers);
        PlaceService::to()->scan().changeInFlightAddresses(inFlight);
        const QStringList ips = addresses(1, machines);
        HoldingMiners miners(ips, kHoldMs);
        QVERIFY2(miners.error().isEmpty(), qPrintable(miners.error()));

        const qsizetype logBefore = logText().size();
        const MachineOperationOutcome outcome =
            runBatch(itemsAt(ips, antminer ? MinerFamily::Antminer : MinerFamily::Tessel), commands);
        QVERIFY(!outcome.cancelled);
        QCOMPARE(outcome.failList, QStringList());
        QCOMPARE(QSet<QString>(outcome.successList.begin(), outcome.successList.end()),
                 QSet<QString>(ips.begin(), ips.end()));
        for (const QString &ip : ips)
            QCOMPARE(miners.commandsOf(ip), received);
        QCOMPARE(miners.peak(), peak);

        const QString written = logText().mid(logBefore);
        const int delayMs = int(PlaceService::to()->scan().threadDelay() * 1000);
        QCOMPARE(written.count(QStringLiteral("[指令] - 该线程执行重启或者唤醒操作, 延时%1毫秒").arg(delayMs)), pauses);
        if (pauses == 0 || workers != 1)
            return;
        // One worker: the next machine connects only after the thread delay has passed since the last answer.
        const QList<HoldingMiners::Exchange> &exchanges = miners.exchanges();
        for (qsizetype i = 1; i < exchanges.size(); ++i)
            QVERIFY2(exchanges[i].acceptedMs - exchanges[i - 1].answeredMs >= delayMs,
                     qPrintable(QStringLiteral("%1 ms").arg(exchanges[i].acceptedMs - exchanges[i - 1].answeredMs)));
    }

    // A machine that waits out its time-outs keeps its own place in the window, not the results of the others:
    // they leave while it is still being tried.
    void aSilentMachineHoldsBackNoOtherResult() {
        runner().setTimeoutMs(300); // three attempts and two pauses: about 2.9 s
        const QStringList ips = addresses(60, 8);
        HoldingMiners miners(ips, 20, {ips.first()});
        QVERIFY2(miners.error().isEmpty(), qPrintable(miners.error()));
        QList<QStringList> blocks;
        const auto connection = connect(&runner(), &BatchCommandRunner::resultsArrived, this,
                                        [&](MachineOperation *, const QList<MachineResult> &results) {
                                            QStringList keys;
                                            for (const MachineResult &result : results)
                                                keys << result.key;
                                            blocks << keys;
                                        });
        const MachineOperationOutcome outcome = runBatch(itemsAt(ips), {QString(MinerCommand::ledOn)});
        disconnect(connection);
        QCOMPARE(outcome.failList, QStringList{ips.first()});
        QCOMPARE(outcome.successList.size(), ips.size() - 1);
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(QSet<QString>(blocks.first().begin(), blocks.first().end()),
                 QSet<QString>(ips.begin() + 1, ips.end()));
        QCOMPARE(blocks.last(), QStringList{ips.first()});
    }

    // A request without a reply is tried again a second later, at most three times in all.
    void aRequestIsTriedAgainUntilItIsAnswered_data() {
        QTest::addColumn<int>("downMs");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("answered");
        QTest::newRow("back after its reboot") << 600 << 2 << true;
        QTest::newRow("never back") << -1 << 3 << false;
    }

    void aRequestIsTriedAgainUntilItIsAnswered() {
        QFETCH(int, downMs);
        QFETCH(int, attempts);
        QFETCH(bool, answered);
        // The miner refuses connections for a while after a reboot, so the LED command after it is refused first.
        const QString ip = addresses(200, 1).first();
        SimFarmOptions options;
        options.segments = {ip};
        options.tesselPercent = 100;
        options.q905Percent = 0;
        options.antminerPercent = 0;
        options.rebootDownMs = downMs >= 0 ? downMs : 600000;
        SimFarm farm(options);
        QString error;
        QVERIFY2(farm.start(&error), qPrintable(error));

        const qsizetype logBefore = logText().size();
        const MachineOperationOutcome outcome =
            runBatch(itemsAt({ip}), {QString(MinerCommand::reboot), QString(MinerCommand::ledOn)});
        const QString written = logText().mid(logBefore);
        QCOMPARE(outcome.successList, answered ? QStringList{ip} : QStringList());
        QCOMPARE(outcome.failList, answered ? QStringList() : QStringList{ip});
        QCOMPARE(farm.state(ip).ledOn, answered);
        // The reboot answered at once; the LED command took the attempts.
        QCOMPARE(written.count(QStringLiteral("第1次, 返回值: ")), 2);
        QCOMPARE(written.count(QStringLiteral("第2次, 返回值: ")), 1);
        QCOMPARE(written.count(QStringLiteral("第3次, 返回值: ")), attempts == 3 ? 1 : 0);
        QCOMPARE(written.count(QStringLiteral("次, 返回值: null")), attempts - 1 + (answered ? 0 : 1));
        QCOMPARE(written.contains(QStringLiteral("重试[ 3 ]次后仍然失败")), !answered);
    }

    // A stopped worker ends at once, whether it waits for replies or for the thread delay, and reports nothing more.
    void aStoppedWorkerEndsAtOnceAndReportsNothingMore_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("resultsBeforeStop");
        QTest::newRow("waiting for replies") << true << QStringList{QString(MinerCommand::ledOn)} << 0;
        QTest::newRow("waiting out the thread delay") << false << QStringList{QString(MinerCommand::reboot)} << 1;
    }

    void aStoppedWorkerEndsAtOnceAndReportsNothingMore() {
        QFETCH(bool, silent);
        QFETCH(QStringList, commands);
        QFETCH(int, resultsBeforeStop);
        const QStringList ips = addresses(100, 4);
        HoldingMiners miners(ips, 20, silent ? ips : QStringList());
        QVERIFY2(miners.error().isEmpty(), qPrintable(miners.error()));
        BatchStart start;
        start.commands = commands;
        start.threadDelaySeconds = 5;
        start.timeoutMs = 30000;
        start.window = 4;
        const QList<ScanIpModel> items = itemsAt(ips);

        WorkerPass pass;
        QSignalSpy results(&pass, &WorkerPass::results);
        QSignalSpy finished(&pass, &WorkerPass::finished);
        QVERIFY(pass.start(
            {[items, start](const WorkerContext &context) { BatchWorkers::isolateMultiPing(items, start, context); }}));
        if (silent)
            QTRY_COMPARE(miners.openSockets(), ips.size());
        else
            QTRY_COMPARE(results.count(), resultsBeforeStop); // the first machine's, sent during the pause
        pass.terminate();
        // Well under the 5 s delay and the 30 s time-out.
        QVERIFY(finished.wait(2000));
        QCOMPARE(results.count(), resultsBeforeStop);
        QTRY_COMPARE(miners.openSockets(), 0);
        QCOMPARE(miners.exchanges().size(), silent ? ips.size() : 1);
    }
};

RIGWELL_TEST_MAIN(TestBatchWindow)
#include "test_batch_window.moc"
