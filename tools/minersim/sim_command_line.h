#pragma once

#include "sim_farm.h"

#include <QString>
#include <QStringList>

struct SimCommandLine {
    SimFarmOptions options;
    bool help = false;
    bool listAddresses = false;
    QString error; // empty when the arguments were understood
};

// Reads minersim's arguments (without the program name).
SimCommandLine parseSimCommandLine(const QStringList &arguments);
QString simHelpText();
