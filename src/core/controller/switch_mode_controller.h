#pragma once

#include "model/key_value_model.h"
#include "port/home_services.h"

#include <QObject>
#include <QStringList>
#include <optional>

class BatchCommandRunner;
class MachineTableState;

// Switch mode: normal, high performance or power mode with a power level, optionally followed by a reboot.
class SwitchModeController : public QObject {
    Q_OBJECT
public:
    SwitchModeController(HomeServices services, MachineTableState *table, BatchCommandRunner *runner,
                         QObject *parent = nullptr);

    // "1" normal, "2" high performance, "3" power: code → label key.
    static const QList<KeyValueModel> &modeList();
    // The message the power-level field shows, absent when the level is valid.
    static std::optional<QString> powerLevelError(const QString &level);
    // The command list of a mode, a typed level and the restart choice (1 yes, 2 no); throws
    // std::invalid_argument for an unknown mode.
    static QStringList buildCommands(const QString &mode, const QString &powerLevel, int restartType);

    const QString &selectMode() const { return m_selectMode; }
    const QString &powerLevel() const { return m_powerLevel; }
    int restartType() const { return m_restartType; }

    // Sets the mode and empties the typed level.
    void changeSwitchMode(const QString &key);
    void setPowerLevel(const QString &level) { m_powerLevel = level; }
    void setRestartType(int value);
    // Checks, asks, and starts the batch; the summary closes the sheet.
    void saveSwitchMode();
    // Starts the batch for the selected machines without asking. False with an alert when a check fails.
    bool start();
    void reset();

signals:
    void regionChanged(const QString &regionId);

private:
    HomeServices m_services;
    MachineTableState *m_table;
    BatchCommandRunner *m_runner;
    QString m_selectMode = QStringLiteral("1");
    QString m_powerLevel;
    int m_restartType = 2;
};
