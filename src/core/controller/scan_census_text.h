#pragma once

#include "model/address_state.h"
#include "port/ui_port.h"

// How a scan's census reads for the person: "2,560 miners · 14 unknown · 62,962 silent · 3 refused", a line with
// the machines that went missing and one with the boards replaced at their address.
namespace ScanCensusText {

// At most this many addresses are named per line; the count says how many there are.
constexpr int kNamedMissing = 10;

UiText summary(const ScanCensusSummary &census);
// "@count … : @list" of a census line: the count with its thousands grouped, the first kNamedMissing addresses.
UiText namedList(const QString &key, const QList<KnownMachine> &machines);
QString number(int value);

} // namespace ScanCensusText
