// Expands the largest segment an operator can type (a.b.0-255.0-255, 65,536 addresses) with
// ParseIpUtils::parseIpSegment and stores the addresses with ScanIpDao::saveBatchScanIp, as adding a segment does.
#include "bench_env.h"
#include "db/hi_db_manager.h"
#include "db/scan_ip_dao.h"
#include "miner/parse_ip_utils.h"

#include <QCoreApplication>

namespace {

// With the last two octets as full 0-255 ranges the segment expands to 256 × 256 = 65,536
// addresses, the figure kAddresses holds and the checks below test against.
const QString kSegment = QStringLiteral("127.50.0-255.0-255");
const QString kPlaceId = QStringLiteral("7f7b0b2a4c1e4d8e9c0a1b2c3d4e5f60");
constexpr int kAddresses = 65536;

} // namespace

int main(int argc, char **argv) {
    bench::IsolatedHome home;
    QCoreApplication app(argc, argv);

    QElapsedTimer timer;
    timer.start();
    const QList<ScanIpModel> addresses = ParseIpUtils::parseIpSegment(kSegment, kPlaceId);
    const double expandSeconds = bench::secondsOf(timer);
    if (addresses.size() != kAddresses || addresses.last().ip != QStringLiteral("127.50.255.255"))
        qFatal("expansion gave %lld addresses", static_cast<long long>(addresses.size()));

    double storeSeconds = 0;
    {
        // The DAO lives in this block so that it is destroyed before HiDBManager::closeAll runs
        // below, and both calls open the same file path.
        ScanIpDao dao(HiDBManager::openAt(home.filePath(QStringLiteral("scan_ip.db"))));
        HiDBManager::openAt(home.filePath(QStringLiteral("scan_ip.db")))->useWriteAheadLog(); // as the program does
        // The timer restarts only after the database is opened and the journal mode set, so the
        // store rate counts saveBatchScanIp alone.
        timer.restart();
        dao.saveBatchScanIp(addresses);
        storeSeconds = bench::secondsOf(timer);
        // The count is read after the timer has been read, so the check adds nothing to the
        // reported store time.
        if (dao.selectCount(kSegment, kPlaceId) != kAddresses)
            qFatal("the store lost addresses");
    }
    HiDBManager::closeAll();

    bench::print("segment_expansion_addresses", kAddresses, "count", 0);
    bench::print("segment_expansion_addresses_per_s", kAddresses / expandSeconds, "addr/s", 0);
    bench::print("segment_store_addresses_per_s", kAddresses / storeSeconds, "addr/s", 0);
    bench::print("segment_expand_and_store_addresses_per_s", kAddresses / (expandSeconds + storeSeconds), "addr/s", 0);
    // The share is store time over total time, e.g. 0.2 s of expansion and 0.6 s of storing print
    // 0.750 at three decimals.
    bench::print("segment_store_share_of_total", storeSeconds / (expandSeconds + storeSeconds), "ratio", 3);
    return 0;
}
