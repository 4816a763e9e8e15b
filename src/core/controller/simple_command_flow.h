#pragma once

#include "model/key_value_model.h"
#include "port/home_services.h"

class BatchCommandRunner;
class MachineTableState;

// The action buttons that send fixed commands to the selected machines: LED on and off, reboot, DHCP, static
// address, sleep and wake. Each asks what it must, then hands the commands to the batch runner.
class SimpleCommandFlow {
public:
    SimpleCommandFlow(HomeServices services, MachineTableState *table, BatchCommandRunner *runner);

    // `entry` is the pressed button: its code and its label key.
    void buildCommonCommandDialog(const KeyValueModel &entry);

private:
    void run(const QString &code);

    HomeServices m_services;
    MachineTableState *m_table;
    BatchCommandRunner *m_runner;
};
