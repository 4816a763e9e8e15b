#pragma once

#include "model/address_state.h"
#include "port/ui_port.h"

// How a scan's census reads for the person: "2,560 miners · 14 unknown · 62,962 silent · 3 refused", and a
// second line with the machines that went missing.
namespace ScanCensusText {

// At most this many missing addresses are named; the count says how many there are.
constexpr int kNamedMissing = 10;

UiText summary(const ScanCensusSummary &census);

} // namespace ScanCensusText
