#pragma once

#include "model/pool_model.h"
#include "port/home_services.h"

#include <QObject>
#include <QStringList>

class BatchCommandRunner;
class MachineTableState;

// Change pool: one of the farm's pool profiles goes into all three pool slots of every selected machine, which
// then reboots.
class ChangePoolController : public QObject {
    Q_OBJECT
public:
    ChangePoolController(HomeServices services, MachineTableState *table, BatchCommandRunner *runner,
                         QObject *parent = nullptr);

    QList<PoolModel> pools() const;
    const QString &selectPoolId() const { return m_selectPoolId; }
    // 1: worker name + "." + the machine's address in x form; 2: the worker name alone.
    int workType() const { return m_workType; }

    void selectPool(const PoolModel &profile);
    void setWorkType(int value);
    // The whole operation, as the sheet's button runs it.
    void changePool();
    // The commands every machine gets for a profile: the three set-pool commands and the reboot. Throws
    // std::invalid_argument naming the value that cannot go into a command.
    QStringList buildCommands(const PoolModel &profile, int workType) const;
    // Starts the batch for the selected machines after the checks, without asking (the confirmation is the
    // caller's). False with an alert when a check fails.
    bool start(const PoolModel &profile);
    void reset() { m_selectPoolId.clear(); }

signals:
    void regionChanged(const QString &regionId);
    // The farm has no profile: the operator is taken to where profiles are added.
    void poolSettingsRequested();

private:
    HomeServices m_services;
    MachineTableState *m_table;
    BatchCommandRunner *m_runner;
    QString m_selectPoolId;
    int m_workType = 1;
};
