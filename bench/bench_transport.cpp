// Exchanges per second through TcpUtils against a 1,000-miner minersim farm (100 client threads,
// and one thread as the baseline), and how long minersim takes to listen on 10,000 addresses.
#include "bench_transport_rate.h"
#include "sim_farm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Outside the 127.2-251.x.y range the tests take, so a bench never meets a running test.
const QString transportSegment = QStringLiteral("127.252.0-3.1-250");
// This segment spans 40 × 250 = 10,000 addresses, against 4 × 250 = 1,000 for transportSegment,
// and is used only to time the start, sweep and stop of a large farm.
const QString largeSegment = QStringLiteral("127.253.0-39.1-250");

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);

    SimFarmOptions options;
    options.segments = {transportSegment};
    options.seed = 42;
    SimFarm farm(options);
    QString error;
    if (!farm.start(&error)) {
        std::fprintf(stderr, "bench_transport: %s\n", qPrintable(error));
        return 1;
    }
    const QStringList addresses = farm.addresses();
    // The warm-up result is discarded, so its exchanges and failures appear in none of the printed
    // figures.
    bench::exchangeRate(addresses, 8, 500, 5000); // warm-up

    // Each run stops at its exchange limit or its time limit, whichever comes first: 3,000
    // exchanges or 5 s on one thread, 60,000 exchanges or 15 s on 100 threads.
    const bench::TransportRun single = bench::exchangeRate(addresses, 1, 3000, 5000);
    const bench::TransportRun parallel = bench::exchangeRate(addresses, 100, 60000, 15000);
    farm.stop();
    std::printf("transport_exchanges_per_s %.0f ex/s\n", parallel.perSecond);
    std::printf("transport_exchanges %lld count\n", static_cast<long long>(parallel.exchanges));
    // Failures from both timed runs are summed into this one figure.
    std::printf("transport_failures %lld count\n", static_cast<long long>(parallel.failures + single.failures));
    std::printf("transport_exchanges_per_s_one_thread %.0f ex/s\n", single.perSecond);
    // qMax keeps a zero single-thread rate from dividing by zero, e.g. 9,000 ex/s against 1,500
    // ex/s prints 6.00.
    std::printf("transport_parallel_speedup %.2f ratio\n", parallel.perSecond / qMax(1.0, single.perSecond));

    SimFarmOptions large;
    large.segments = {largeSegment};
    large.seed = 42;
    QElapsedTimer clock;
    // The clock starts before the SimFarm is constructed, so startMs covers both construction and
    // start for all 10,000 addresses.
    clock.start();
    SimFarm largeFarm(large);
    if (!largeFarm.start(&error)) {
        std::fprintf(stderr, "bench_transport: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 startMs = clock.elapsed();
    const QStringList largeAddresses = largeFarm.addresses();
    // The limit equals the number of addresses, so the sweep issues that many exchanges unless its
    // 30 s run out first.
    const bench::TransportRun sweep =
        bench::exchangeRate(largeAddresses, 100, largeAddresses.size(), 30000); // every miner once
    // Restarting here leaves the sweep out of stopMs, which then measures only largeFarm.stop().
    clock.restart();
    largeFarm.stop();
    const qint64 stopMs = clock.elapsed();
    std::printf("minersim_start_%lld_miners_ms %lld ms\n", static_cast<long long>(largeAddresses.size()),
                static_cast<long long>(startMs));
    std::printf("minersim_sweep_%lld_miners_per_s %.0f ex/s\n", static_cast<long long>(largeAddresses.size()),
                sweep.perSecond);
    std::printf("minersim_sweep_failures %lld count\n", static_cast<long long>(sweep.failures));
    std::printf("minersim_stop_ms %lld ms\n", static_cast<long long>(stopMs));
    return 0;
}
