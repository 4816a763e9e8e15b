#pragma once

#include "sim_farm.h"
#include "sim_http_request.h"
#include "sim_miner_profile.h"
#include "sim_upgrade_piece.h"

#include <QByteArray>
#include <QJsonObject>
#include <optional>

struct SimCommandOutcome {
    QByteArray reply;
    std::optional<QString> moveTo; // the miner now answers on this address (a static address took effect)
    bool rebooted = false;
};

// One simulated miner: its profile, its state, and how it answers each command and web request.
// Not thread-safe: the farm calls it under its lock.
class SimMiner {
public:
    SimMiner(SimMinerProfile profile, const QString &address, SimFault fault, const SimFarmOptions &options);

    SimCommandOutcome handleCommand(const QByteArray &command, qint64 nowMs);
    // A faulty miner takes note of the command but does nothing with it.
    void countCommand(const QByteArray &command);
    SimHttpResponse handleHttp(const SimHttpRequest &request, qint64 nowMs);

    QString address() const { return m_state.ip; }
    void setAddress(const QString &address) { m_state.ip = address; }
    void setLed(bool on) { m_state.ledOn = on; }
    SimFault fault() const { return m_state.fault; }
    SimMinerKind kind() const { return m_profile.kind; }
    SimMinerState snapshot() const { return m_state; }

    // The command's name for counting: the JSON "command", "ascset|0,<name>", or the text up to its first comma.
    static QString commandName(const QByteArray &command);

private:
    QByteArray handleTesselText(const QString &text, qint64 now, SimCommandOutcome *outcome, qint64 nowMs);
    QByteArray handleAntminerText(const QString &text, qint64 now);
    QByteArray handleJson(const QJsonObject &request, qint64 now, qint64 nowMs);
    QByteArray setPool(const QStringList &fields, qint64 now); // user, password, slot, url, worker, pool password
    QByteArray setStaticAddress(const QStringList &fields, qint64 now, SimCommandOutcome *outcome);
    QByteArray upgradePiece(const QString &hex, qint64 now);
    std::optional<QString> reboot(qint64 nowMs);
    qint64 elapsed(qint64 nowMs) const { return (nowMs - m_bootMs) / 1000 + m_uptimeBase; }

    SimHttpResponse tesselWeb(const SimHttpRequest &request);
    SimHttpResponse q905Web(const SimHttpRequest &request, qint64 nowMs);
    SimHttpResponse antminerWeb(const SimHttpRequest &request);
    // A whole image arrived by upload: kept as what the miner will run. An error response when the upload fails.
    std::optional<SimHttpResponse> takeUpload(const QByteArray &file);

    SimMinerProfile m_profile;
    SimMinerState m_state;
    const SimFarmOptions &m_options;
    qint64 m_bootMs = 0;
    qint64 m_uptimeBase = 0;
    QString m_pendingAddress; // static address of an ordinary board, taken at the next reboot
    QString m_pendingFirmware;
    SimUpgradeTransfer m_transfer;
    SimUpgradeFault m_upgradeFault;
    QString m_challenge;
};
