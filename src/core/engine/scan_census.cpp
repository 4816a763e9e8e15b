#include "scan_census.h"

#include <QSet>

namespace {

int rank(AddressState state) {
    switch (state) {
    case AddressState::Tessel:
    case AddressState::Antminer:
        return 3;
    case AddressState::Unknown:
        return 2;
    case AddressState::Refused:
        return 1;
    case AddressState::Silent:
        return 0;
    }
    return 0;
}

} // namespace

void ScanCensus::begin(const QList<KnownMachine> &previous) {
    m_previous = previous;
    m_order.clear();
    m_states.clear();
    m_seenIps.clear();
    m_seenDnas.clear();
}

void ScanCensus::record(const QString &ip, AddressState state) {
    const auto known = m_states.find(ip);
    if (known == m_states.end()) {
        m_states.insert(ip, state);
        m_order << ip;
    } else if (rank(state) > rank(*known)) {
        *known = state;
    }
}

void ScanCensus::seen(const QString &ip, const QString &dna) {
    m_seenIps.insert(ip);
    if (!dna.isEmpty())
        m_seenDnas.insert(dna);
}

ScanCensusSummary ScanCensus::summary() const {
    ScanCensusSummary summary;
    for (const AddressState state : std::as_const(m_states))
        ++summary.counts[size_t(state)];
    for (const KnownMachine &machine : m_previous) {
        // A miner that moved to another address is not missing: its chip id answered.
        const bool answered = machine.dna.isEmpty() ? m_seenIps.contains(machine.ip) : m_seenDnas.contains(machine.dna);
        if (!answered)
            summary.missing << machine;
    }
    return summary;
}

QList<QPair<QString, AddressState>> ScanCensus::states() const {
    QList<QPair<QString, AddressState>> list;
    list.reserve(m_order.size());
    for (const QString &ip : m_order)
        list.append({ip, m_states.value(ip)});
    return list;
}
