// A full scan through PcHomeController::reScan of a 1,024-address farm segment in which 40 miners answer (each
// reply 20-80 ms late) and the other 984 addresses accept and stay silent, with 100 workers and the miners'
// real 5 s time-outs. Silent addresses are what make a farm scan slow: each holds its exchanges for the whole
// reply time-out.
#include "../tests/support/fake_ui_port.h"
#include "bench_env.h"
#include "controller/pc_home_controller.h"
#include "engine/scan_coordinator.h"
#include "service/db_service.h"
#include "service/place_service.h"
#include "service/service_bootstrap.h"
#include "sim_farm.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// Outside the 127.2-251.x.y range the tests take, so a benchmark never meets a running test.
const QString kNetwork = QStringLiteral("127.254");
// The range covers third octets 0 to 3 with hosts 0 to 255 each, so 4 × 256 = 1,024 addresses,
// matching kAddresses and the indexes addressAt maps.
const QString kSegment = kNetwork + QStringLiteral(".0-3.0-255");
constexpr int kAddresses = 1024;
constexpr int kLiveMiners = 40;
constexpr int kWorkers = 100;
constexpr int kScanLimitMs = 300000;

QString addressAt(int index) {
    return kNetwork + QStringLiteral(".%1.%2").arg(index / 256).arg(index % 256);
}

// Spreads the live miners evenly over the segment.
bool isLive(int index) {
    // An index is live when the running count floor(n × 40 / 1024) steps up at it: index 25 gives
    // 1040/1024 = 1 against 1000/1024 = 0, so it is live, while index 0 is not. Over 0 to 1023 the
    // count climbs from 0 to 40, so exactly kLiveMiners indexes pass.
    return (qint64(index + 1) * kLiveMiners) / kAddresses > (qint64(index) * kLiveMiners) / kAddresses;
}

struct ScanRun {
    double wallMs = 0;
    int records = 0;
    bool finished = false;
};

// The connection is made before reScan so that a scanFinished emitted during the call is still
// caught. The timer caps the wait at kScanLimitMs, and an unfinished scan is cancelled before
// returning.
ScanRun runScan(PcHomeController &controller) {
    ScanRun run;
    QEventLoop loop;
    const auto onFinished =
        QObject::connect(&controller.scanner(), &ScanCoordinator::scanFinished, &loop, [&](int total) {
            run.finished = true;
            run.records = total;
            loop.quit();
        });
    QTimer::singleShot(kScanLimitMs, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    controller.reScan();
    // When no scan is running after reScan, the loop is skipped; the lambda may already have
    // filled in run.
    if (controller.isScanning())
        loop.exec();
    run.wallMs = bench::millisecondsOf(timer);
    // The lambda holds run and loop by reference, so it must be cut off before they go out of
    // scope.
    QObject::disconnect(onFinished);
    if (!run.finished)
        controller.scanner().cancel();
    return run;
}

} // namespace

int main(int argc, char **argv) {
    bench::IsolatedHome home;
    // Listeners, plus the silent connections held open on both sides.
    const qint64 needed = SimFarm::descriptorsNeeded(kAddresses, false) + 4 * kAddresses + 1024;
    if (bench::raiseOpenFileLimit(needed) < needed) {
        std::fprintf(stderr, "bench_scan: needs %lld open files\n", static_cast<long long>(needed));
        return 1;
    }
    QCoreApplication app(argc, argv);

    ServiceBootstrap bootstrap;
    bool ready = false;
    QString failure;
    QObject::connect(&bootstrap, &ServiceBootstrap::ready, &bootstrap, [&] { ready = true; });
    QObject::connect(&bootstrap, &ServiceBootstrap::failed, &bootstrap,
                     [&](const QString &message) { failure = message; });
    bootstrap.start(false);
    QElapsedTimer startup;
    startup.start();
    // Events are pumped in 50 ms slices so the bootstrap's signals can arrive, giving up after 10
    // s or on failure.
    while (!ready && failure.isEmpty() && startup.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!ready) {
        std::fprintf(stderr, "bench_scan: services did not start: %s\n", qPrintable(failure));
        return 1;
    }
    PlaceService *places = PlaceService::to();

    SimFarmOptions options;
    options.segments = {kSegment};
    options.seed = 42;
    options.latencyMinMs = 20;
    options.latencyMaxMs = 80;
    options.threads = 2;
    // Every address isLive rejects (984 of them) is made silent; only the 40 live ones reply.
    for (int i = 0; i < kAddresses; ++i) {
        if (!isLive(i))
            options.faults << SimFaultRule{SimFault::Silent, addressAt(i), 0};
    }
    SimFarm farm(options);
    QString error;
    QElapsedTimer farmStart;
    farmStart.start();
    if (!farm.start(&error)) {
        std::fprintf(stderr, "bench_scan: %s\n", qPrintable(error));
        return 1;
    }
    const double farmStartMs = bench::millisecondsOf(farmStart);

    FakeUiPort ui;
    PcHomeController controller(HomeServices::registered(&ui));
    // A returned reason means the segment was refused; an empty optional means it was added.
    if (const auto reason = places->addSegmentWithAddresses(*places->currentPlace(), kSegment, QString())) {
        std::fprintf(stderr, "bench_scan: segment %s refused: %s\n", qPrintable(kSegment), qPrintable(*reason));
        return 1;
    }

    bench::print("scan_farm_addresses", kAddresses, "count", 0);
    bench::print("scan_farm_live_miners", kLiveMiners, "count", 0);
    bench::print("scan_farm_start_ms", farmStartMs, "ms", 0);

    // The worker count must be set before runScan, since reScan starts the scan with it.
    PlaceService::to()->scan().changeAutoScanThreadCount(kWorkers);
    const ScanRun run = runScan(controller);
    const QByteArray prefix = "scan_" + QByteArray::number(kWorkers) + "_workers_";
    bench::print((prefix + "ms").constData(), run.wallMs, "ms", 0);
    bench::print((prefix + "records").constData(), run.records, "count", 0);
    bench::print((prefix + "finished").constData(), run.finished, "bool", 0);
    // For example, 1,024 addresses in 10,240 ms gives 100 addr/s.
    bench::print((prefix + "addresses_per_s").constData(), kAddresses * 1000.0 / run.wallMs, "addr/s", 0);
    farm.stop();
    return 0;
}
