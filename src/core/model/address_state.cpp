/*
 * Maps each AddressState to a fixed lowercase name and back by its position in one table, so the
 * table's order must match the enum's values.
 */
#include "address_state.h"

#include <array>

namespace AddressStates {
namespace {

const std::array<QLatin1String, count> kNames{QLatin1String("tessel"), QLatin1String("antminer"),
                                              QLatin1String("unknown"), QLatin1String("refused"),
                                              QLatin1String("silent")};

} // namespace

QString name(AddressState state) {
    return kNames[size_t(state)];
}

// The match is exact and case-sensitive; any other text gives absent.
std::optional<AddressState> fromName(const QString &text) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (text == kNames[i])
            return AddressState(i);
    return std::nullopt;
}

} // namespace AddressStates
