#pragma once

#include <QtGlobal>
#include <optional>

// Where a running scan stands: addresses with every answer in, of all its addresses, the machines stored so far and
// the time it has run.
struct ScanProgress {
    int addressesDone = 0;
    int addressesTotal = 0;
    int machinesFound = 0;
    qint64 elapsedMs = 0;
    int timeoutMs = 0; // per connect and per reply

    // The time the addresses left would take at the rate so far. Absent until the rate means something: the first
    // answers are the quick ones, while a silent address costs a whole time-out, so nothing is said before one
    // time-out has passed and a hundredth of the addresses is done.
    std::optional<qint64> remainingMs() const {
        if (addressesTotal <= 0 || addressesDone <= 0 || addressesDone >= addressesTotal)
            return std::nullopt;
        if (elapsedMs < qMax(timeoutMs, 1000) || qint64(addressesDone) * 100 < addressesTotal)
            return std::nullopt;
        return qint64(double(addressesTotal - addressesDone) * double(elapsedMs) / double(addressesDone));
    }
};
