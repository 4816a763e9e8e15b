// An Antminer's stats and pools replies, read as in a scan and as in a detail refresh.
#include "fuzz_support.h"
#include "miner/antminer_stats_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = fuzz::text(data, size);
    AntminerStatsParser::isAntminerStats(input);
    for (const auto mode : {AntminerStatsParser::Mode::Scan, AntminerStatsParser::Mode::DetailRefresh}) {
        MachineLogModel record;
        fuzz::allowingInvalid([&] { AntminerStatsParser::fillStats(record, input, mode); });
        // The pools reader reports a reply that does not fit instead of throwing.
        AntminerStatsParser::fillPools(record, input, mode);
    }
    return 0;
}
