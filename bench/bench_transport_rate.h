#pragma once

#include "miner/tcp_utils.h"

#include <QElapsedTimer>
#include <QStringList>
#include <atomic>
#include <thread>
#include <vector>

namespace bench {

struct TransportRun {
    qint64 exchanges = 0;
    qint64 failures = 0;
    double perSecond = 0;
};

// What the machine can carry: `threads` clients, each one "estats" exchange at a time through TcpUtils, spread over
// `addresses`, until `limit` exchanges or `maxMs` have passed. Benchmarks quote their own rates against it.
inline TransportRun exchangeRate(const QStringList &addresses, int threads, qint64 limit, qint64 maxMs,
                                 int timeoutMs = 5000) {
    std::atomic<qint64> issued{0}, done{0}, failed{0};
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> clients;
    for (int t = 0; t < threads; ++t) {
        clients.emplace_back([&, t] {
            for (qint64 n = issued++; n < limit && clock.elapsed() < maxMs; n = issued++) {
                const QString &ip = addresses[(n * 7 + t) % addresses.size()];
                const std::optional<QString> reply =
                    TcpUtils::sendTcpRequest(ip, 4028, QStringLiteral("estats"), timeoutMs, timeoutMs);
                if (!reply || !reply->startsWith(QLatin1String("STATUS=")))
                    ++failed;
                ++done;
            }
        });
    }
    for (std::thread &client : clients)
        client.join();
    return {done, failed, double(done) * 1000.0 / qMax<qint64>(1, clock.elapsed())};
}

} // namespace bench
