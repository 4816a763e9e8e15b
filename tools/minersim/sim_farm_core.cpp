/*
 * Turns a farm's options into its miners, deterministically from the seed. build() expands the
 * address segments in order, drops duplicates and refuses any address outside loopback. It then
 * splits the addresses among the three kinds by the configured shares (largest remainder) and
 * shuffles the kinds with one engine. Next it applies exact per-address fault rules, then deals
 * out the percentage rules over the remaining addresses, shuffled by a second engine. Finally it
 * builds one SimMiner per address and the address-to-index map that the farm and its loops use.
 */
#include "sim_farm_core.h"

#include "sim_address_range.h"

#include <QSet>
#include <random>

namespace {

// Fisher-Yates with the engine's raw output, so the order is the same on every standard library.
template <typename T> void shuffle(std::vector<T> &items, std::mt19937 &engine) {
    // Walks from the end: each slot i-1 swaps with a slot in [0, i-1] picked by engine() % i, so
    // the result depends only on the engine's raw sequence.
    for (size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[engine() % i]);
}

// Splits `total` in proportion to `shares` (largest remainder), so the counts add up exactly.
std::vector<int> apportion(int total, const std::vector<int> &shares) {
    // The caller guarantees a positive sum of shares, so the division below is defined.
    int sum = 0;
    for (int share : shares)
        sum += share;
    std::vector<int> counts(shares.size());
    std::vector<std::pair<double, size_t>> remainders;
    int given = 0;
    for (size_t i = 0; i < shares.size(); ++i) {
        // Example: total 7 with shares 70/20/10 gives exact values 4.9, 1.4 and 0.7, which floor
        // to 4, 1 and 0, so 5 are given out.
        const double exact = double(total) * shares[i] / sum;
        counts[i] = int(exact);
        given += counts[i];
        remainders.push_back({exact - counts[i], i});
    }
    // Sorts by largest fractional part. The stable sort keeps equal remainders in index order, so
    // ties always go to the earlier kind.
    std::stable_sort(remainders.begin(), remainders.end(), [](auto a, auto b) { return a.first > b.first; });
    // The leftover units go one each down the sorted list. For the example, the 2 left go to 4.9
    // then 0.7, giving 5, 1 and 1, which add up to 7.
    for (size_t k = 0; given < total; ++k, ++given)
        ++counts[remainders[k % remainders.size()].second];
    return counts;
}

} // namespace

bool SimFarmCore::build(QString *error) {
    QStringList addresses;
    QSet<QString> seen;
    // Segments are expanded in the order given, and that order becomes the miners' index order and
    // the order addresses() reports.
    for (const QString &segment : options.segments) {
        QStringList expanded;
        if (!SimAddressRange::expand(segment.trimmed(), &expanded, error))
            return false;
        for (const QString &address : expanded) {
            if (!SimAddressRange::isLoopback(address)) {
                *error =
                    QStringLiteral("refusing %1: minersim serves only loopback addresses (127.0.0.0/8)").arg(address);
                return false;
            }
            // The first occurrence of an address wins. Later segments that overlap add nothing.
            if (!seen.contains(address)) {
                seen.insert(address);
                addresses << address;
            }
        }
    }
    if (addresses.isEmpty()) {
        *error = QStringLiteral("no addresses to serve: give at least one segment");
        return false;
    }
    const std::vector<int> shares{options.tesselPercent, options.q905Percent, options.antminerPercent};
    // Each share must be non-negative and the sum positive; apportion relies on the positive sum.
    if (shares[0] < 0 || shares[1] < 0 || shares[2] < 0 || shares[0] + shares[1] + shares[2] <= 0) {
        *error = QStringLiteral("the kind mix needs non-negative shares with a positive sum");
        return false;
    }

    const int count = int(addresses.size());
    // Kinds use their own engine, seeded only by the seed. Changing the fault rules therefore
    // never changes which kind lands where.
    std::mt19937 kindEngine(options.seed);
    const std::vector<int> kindCounts = apportion(count, shares);
    std::vector<SimMinerKind> kinds;
    for (int i = 0; i < kindCounts[0]; ++i)
        kinds.push_back(SimMinerKind::Tessel);
    for (int i = 0; i < kindCounts[1]; ++i)
        kinds.push_back(SimMinerKind::TesselQ905);
    for (int i = 0; i < kindCounts[2]; ++i)
        kinds.push_back(SimMinerKind::Antminer);
    shuffle(kinds, kindEngine);

    std::vector<SimFault> faults(count, SimFault::None);
    std::vector<bool> exact(count, false);
    int percentSum = 0;
    // Exact rules take effect at once, and a later rule for the same address replaces an earlier
    // one. Percentage rules are only summed here and applied below.
    for (const SimFaultRule &rule : options.faults) {
        if (rule.address.isEmpty()) {
            percentSum += rule.percent;
            continue;
        }
        // The rule's address is canonicalised so that it matches the expanded form in `addresses`.
        const int index = int(addresses.indexOf(SimAddressRange::canonical(rule.address)));
        if (index < 0) {
            *error = QStringLiteral("fault address %1 is not among the served addresses").arg(rule.address);
            return false;
        }
        faults[index] = rule.fault;
        exact[index] = true;
    }
    // The sum is checked only after the exact rules, so a bad exact address is reported first.
    if (percentSum > 100) {
        *error = QStringLiteral("fault shares add up to %1%, more than 100%").arg(percentSum);
        return false;
    }
    // Addresses with an exact rule are never drawn for a percentage rule.
    std::vector<int> open;
    for (int i = 0; i < count; ++i)
        if (!exact[i])
            open.push_back(i);
    // A second engine derived from the seed, so the fault draw differs from the kind draw while
    // staying reproducible.
    std::mt19937 faultEngine(options.seed ^ 0x5eedfa17u);
    shuffle(open, faultEngine);
    size_t next = 0;
    for (const SimFaultRule &rule : options.faults) {
        if (!rule.address.isEmpty())
            continue;
        // Each rule takes a rounded share of the open addresses, in the order the rules are given.
        // Example: 10 open addresses at 25% gives 2.5 + 0.5, which truncates to 3. Rounding can
        // ask for more than remain, and the `next` bound then cuts the later rules short.
        const size_t take = size_t(double(open.size()) * rule.percent / 100.0 + 0.5);
        for (size_t k = 0; k < take && next < open.size(); ++k)
            faults[open[next++]] = rule.fault;
    }

    // Cleared so that a second build replaces the miners rather than adding to them.
    miners.clear();
    byAddress.clear();
    for (int i = 0; i < count; ++i) {
        // Miner i gets the i-th address, the i-th shuffled kind and the i-th fault, and byAddress
        // maps its starting address to i.
        miners.push_back(std::make_unique<SimMiner>(makeSimMinerProfile(kinds[i], options.seed, i, addresses[i]),
                                                    addresses[i], faults[i], options));
        byAddress.insert(addresses[i], i);
    }
    return true;
}
