#pragma once

#include "model/address_state.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <array>

// What each address of one scan answered, and which machines of the previous scan went dark.
class ScanCensus {
public:
    // The farm's machines before the scan emptied them.
    void begin(const QList<KnownMachine> &previous);
    // An address's answer; when it is heard more than once (once per miner family) the most telling one stays:
    // a miner over something unknown, over a refusal, over silence.
    void record(const QString &ip, AddressState state);
    // A machine this scan stored.
    void seen(const QString &ip, const QString &dna);

    ScanCensusSummary summary() const;
    // Every address with its state, in the order first heard.
    QList<QPair<QString, AddressState>> states() const;

private:
    QList<KnownMachine> m_previous;
    QList<QString> m_order;
    QHash<QString, AddressState> m_states;
    QSet<QString> m_seenIps;
    QSet<QString> m_seenDnas;
};
