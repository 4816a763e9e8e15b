// Exchanges per second through TcpUtils against a 1,000-miner minersim farm (100 client threads,
// and one thread as the baseline), and how long minersim takes to listen on 10,000 addresses.
#include "miner/tcp_utils.h"
#include "sim_farm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Outside the 127.2-251.x.y range the tests take, so a bench never meets a running test.
const QString transportSegment = QStringLiteral("127.252.0-3.1-250");
const QString largeSegment = QStringLiteral("127.253.0-39.1-250");

struct Run {
    qint64 exchanges = 0;
    qint64 failures = 0;
    double perSecond = 0;
};

// `threads` clients, each one exchange at a time, until `limit` exchanges or `maxMs` have passed.
Run exchange(const QStringList &addresses, int threads, qint64 limit, qint64 maxMs) {
    std::atomic<qint64> issued{0}, done{0}, failed{0};
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> clients;
    for (int t = 0; t < threads; ++t) {
        clients.emplace_back([&, t] {
            for (qint64 n = issued++; n < limit && clock.elapsed() < maxMs; n = issued++) {
                const QString &ip = addresses[(n * 7 + t) % addresses.size()];
                const std::optional<QString> reply =
                    TcpUtils::sendTcpRequest(ip, 4028, QStringLiteral("estats"), 5000, 5000);
                if (!reply || !reply->startsWith(QLatin1String("STATUS=")))
                    ++failed;
                ++done;
            }
        });
    }
    for (std::thread &client : clients)
        client.join();
    Run run;
    run.exchanges = done;
    run.failures = failed;
    run.perSecond = double(done) * 1000.0 / qMax<qint64>(1, clock.elapsed());
    return run;
}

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
    exchange(addresses, 8, 500, 5000); // warm-up

    const Run single = exchange(addresses, 1, 3000, 5000);
    const Run parallel = exchange(addresses, 100, 60000, 15000);
    farm.stop();
    std::printf("transport_exchanges_per_s %.0f ex/s\n", parallel.perSecond);
    std::printf("transport_exchanges %lld count\n", static_cast<long long>(parallel.exchanges));
    std::printf("transport_failures %lld count\n", static_cast<long long>(parallel.failures + single.failures));
    std::printf("transport_exchanges_per_s_one_thread %.0f ex/s\n", single.perSecond);
    std::printf("transport_parallel_speedup %.2f ratio\n", parallel.perSecond / qMax(1.0, single.perSecond));

    SimFarmOptions large;
    large.segments = {largeSegment};
    large.seed = 42;
    QElapsedTimer clock;
    clock.start();
    SimFarm largeFarm(large);
    if (!largeFarm.start(&error)) {
        std::fprintf(stderr, "bench_transport: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 startMs = clock.elapsed();
    const QStringList largeAddresses = largeFarm.addresses();
    const Run sweep = exchange(largeAddresses, 100, largeAddresses.size(), 30000); // every miner once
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
