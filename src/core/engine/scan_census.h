#pragma once

#include "model/address_state.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>

// What each address of one scan answered.
class ScanCensus {
public:
    // A new scan: nothing heard yet.
    void begin();
    // An address's answer; when it is heard more than once (once per miner family) the most telling one stays:
    // a miner over something unknown, over a refusal, over silence.
    void record(const QString &ip, AddressState state);
    // The counts by state; the missing machines come from the store (ScanStateDao::missingSincePrevious).
    ScanCensusSummary summary() const;
    // Every address with its state, in the order first heard.
    QList<QPair<QString, AddressState>> states() const;

private:
    QList<QString> m_order;
    QHash<QString, AddressState> m_states;
};
