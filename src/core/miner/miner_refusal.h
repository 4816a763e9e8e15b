#pragma once

#include <QString>
#include <optional>

// Whether a miner's reply to a control command refuses it, and in the miner's own words. Any reply used to count
// as done; a miner that answers with an error status has not done what it was asked.
namespace MinerRefusal {

// The miner's message when the reply refuses the command: a text reply whose first status is "STATUS=E" or
// "STATUS=F" (its "Msg=" field, else the reply itself), a JSON reply whose "STATUS" is "E" or "F" (its "Msg"), or
// a bare "set failed" / "Invalid command" text. Absent for every other reply. The message is cut to
// kMaxMessageChars and never empty.
std::optional<QString> messageOf(const QString &reply);

constexpr int kMaxMessageChars = 200;

} // namespace MinerRefusal
