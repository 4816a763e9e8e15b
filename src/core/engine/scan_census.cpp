/*
 * Keeps one state per address for a scan: m_order holds the first-heard order and m_states the
 * state. A later answer replaces the kept one only when rank() puts it higher.
 */
#include "scan_census.h"

namespace {

// Ties keep the first answer: Tessel and Antminer both rank 3, so an address heard as Tessel and
// then Antminer stays Tessel.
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

void ScanCensus::begin() {
    m_order.clear();
    m_states.clear();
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

ScanCensusSummary ScanCensus::summary() const {
    ScanCensusSummary summary;
    // counts is indexed by the state's numeric value.
    for (const AddressState state : std::as_const(m_states))
        ++summary.counts[size_t(state)];
    return summary;
}

QList<QPair<QString, AddressState>> ScanCensus::states() const {
    QList<QPair<QString, AddressState>> list;
    list.reserve(m_order.size());
    for (const QString &ip : m_order)
        list.append({ip, m_states.value(ip)});
    return list;
}
