/*
 * Unit tests for the list helpers used by scanning and for WorkerPass, which runs routines on
 * worker threads, delivers their result blocks to the main thread through the results signal and
 * then emits finished. The helper tests are either table-driven or use fixed input. The WorkerPass
 * tests start a pass and then do one of two things. They may run the event loop through
 * QSignalSpy::wait, so that queued blocks are handled. Or they sleep on the main thread, so that
 * nothing is handled. Each pass lives on the stack, and destroying it at the end of its scope
 * joins its workers.
 */
#include "engine/scan_list_utils.h"
#include "engine/worker_pass.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

class TestWorkerPass : public QObject {
    Q_OBJECT
private slots:
    // The rows fit slices of ceil(length / count) elements, with the remainder in the last slice.
    // For 1001 by 20, nineteen slices of 51 fill 969 and the last holds 32. For 10 by 8 there are
    // five slices of 2, not eight slices.
    void splitList_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("10 by 8") << 10 << 8 << QList<int>{2, 2, 2, 2, 2};
        QTest::newRow("1001 by 20") << 1001 << 20 << (QList<int>(19, 51) << 32);
        QTest::newRow("3 by 8") << 3 << 8 << QList<int>{1, 1, 1};
        QTest::newRow("empty") << 0 << 8 << QList<int>{};
        QTest::newRow("count 0") << 5 << 0 << QList<int>{};
    }
    void splitList() {
        QFETCH(int, length);
        QFETCH(int, count);
        QFETCH(QList<int>, sizes);
        QList<int> list;
        for (int i = 0; i < length; ++i)
            list << i;
        const auto slices = HiUtils::splitList(list, count);
        QList<int> got;
        QList<int> joined;
        for (const auto &slice : slices) {
            got << int(slice.size());
            joined << slice;
        }
        QCOMPARE(got, sizes);
        // With count 0 no slices come back, so the joined list is empty and only the sizes are
        // compared.
        if (count > 0)
            QCOMPARE(joined, list);
    }

    void removeDuplicatesKeepsFirstSeen() {
        auto model = [](std::optional<QString> ip, int port) {
            ScanIpModel m;
            m.ip = ip;
            m.port = port;
            return m;
        };
        const QList<ScanIpModel> in{model("1.1.1.1", 1), model(std::nullopt, 2), model("1.1.1.2", 3),
                                    model("1.1.1.1", 4)};
        const auto out = HiUtils::removeDuplicates(in);
        QCOMPARE(out.size(), 2);
        QCOMPARE(*out[0].port, 1);
        QCOMPARE(*out[1].ip, QStringLiteral("1.1.1.2"));
    }

    // Four routines each send three one-result blocks keyed "worker name:index". Grouping the keys
    // by the name before the colon checks that every worker's blocks arrive and keep their sending
    // order, and that finished fires exactly once.
    void blocksArriveInWorkerOrderAndPassEndsOnce() {
        WorkerPass pass;
        QSignalSpy finished(&pass, &WorkerPass::finished);
        QHash<QString, QStringList> byWorker;
        connect(&pass, &WorkerPass::results, this, [&](const MachineResultBlock &block) {
            for (const MachineResult &result : block.results)
                byWorker[result.key.section(':', 0, 0)] << result.key;
        });
        QList<WorkerPass::Routine> routines;
        for (int w = 0; w < 4; ++w)
            routines << [](const WorkerContext &ctx) {
                for (int b = 0; b < 3; ++b)
                    ctx.sendResults({0, {{ctx.name() + ":" + QString::number(b), {}}}});
            };
        QVERIFY(pass.start(routines));
        QCOMPARE(pass.workerCount(), 4);
        // wait runs the event loop, which lets the queued result blocks reach the lambda before
        // finished is counted.
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(byWorker.keys().size(), 4);
        QCOMPARE(byWorker.value("Isolate-3"), (QStringList{"Isolate-3:0", "Isolate-3:1", "Isolate-3:2"}));
        QCOMPARE(pass.remaining(), 0);
    }

    // Blocks the main thread has not handled yet are bounded by bytes: a worker with more to send waits until
    // they are handled, and stops waiting when the pass is terminated.
    void unhandledBlocksAreBoundedByBytes() {
        constexpr int blocks = 12;
        // QString holds UTF-16, so 2 Mi characters take 4 MiB, and bytes() of this block is the
        // unit the budget is divided by.
        const MachineResultBlock big{0, {{QString(), {QString(2 * 1024 * 1024, QLatin1Char('x'))}}}}; // 4 MiB of text
        const qint64 perBlock = big.bytes();
        std::atomic<int> sent{0};
        WorkerPass pass;
        QSignalSpy received(&pass, &WorkerPass::results);
        QSignalSpy finished(&pass, &WorkerPass::finished);
        QVERIFY(pass.start({[&](const WorkerContext &context) {
            for (int i = 0; i < blocks && !context.stopRequested(); ++i) {
                context.sendResults(big);
                ++sent;
            }
        }}));
        QThread::msleep(300); // the main thread handles nothing meanwhile
        // allowed is the budget divided by one block's bytes, rounded down. Exactly that many
        // sends are expected to complete, and the next send is expected to wait.
        const int allowed = int(WorkerPass::queuedBytesBudget / perBlock);
        QCOMPARE(sent.load(), allowed);
        QVERIFY(finished.wait(5000)); // handling lets the worker go on to the end
        QCOMPARE(received.count(), blocks);

        WorkerPass stopped;
        std::atomic<int> stoppedSent{0};
        QVERIFY(stopped.start({[&](const WorkerContext &context) {
            for (int i = 0; i < blocks && !context.stopRequested(); ++i) {
                context.sendResults(big);
                ++stoppedSent;
            }
        }}));
        // Waiting without handling events, so nothing sent is handled.
        QElapsedTimer clock;
        clock.start();
        // Poll until the worker reaches the budget or 5 s pass, then sleep 100 ms more so that any
        // send beyond the budget would show up in the count.
        while (stoppedSent.load() < allowed && clock.elapsed() < 5000)
            QThread::msleep(5);
        QThread::msleep(100);
        QCOMPARE(stoppedSent.load(), allowed);
        clock.restart();
        stopped.terminate(); // the waiting worker returns within a poll slice
        // The one waiting send returns after terminate and brings the count to allowed + 1. The
        // loop then sees stopRequested and sends nothing more, and all of this must happen within
        // 500 ms.
        while (stoppedSent.load() == allowed && clock.elapsed() < 1000)
            QThread::msleep(5);
        QCOMPARE(stoppedSent.load(), allowed + 1);
        QVERIFY(clock.elapsed() < 500);
    }

    // A routine that only polls stopRequested every 20 ms must be released by terminate and joined
    // by the destructor in well under a second.
    void terminateStopsWaitingWorkersPromptly() {
        QElapsedTimer clock;
        clock.start();
        {
            WorkerPass pass;
            pass.start({[](const WorkerContext &ctx) {
                while (!ctx.stopRequested())
                    QThread::msleep(20);
            }});
            QThread::msleep(50);
            pass.terminate();
        } // destruction joins the worker
        QVERIFY(clock.elapsed() < 1000);
    }
};

RIGWELL_TEST_MAIN(TestWorkerPass)
#include "test_worker_pass.moc"
