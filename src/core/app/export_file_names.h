#pragma once

#include <QString>

// The names of the files an export writes into the folder the operator picks. Parts that come from outside (a farm's
// name, a miner's address and chip id) are made safe, so a name stays one file inside that folder.
namespace ExportFileNames {

// "MachineData" (the translation of "机器数据") + "_" + farm + "_" + milliseconds + ".xlsx".
QString machineData(const QString &farmName, qint64 epochMs);
// "TesselMinerLog" (the translation of "机器日志") + "_" + address + "_" + dna + "_" + milliseconds + ".txt".
QString machineLog(const QString &ip, const QString &dna, qint64 epochMs);

} // namespace ExportFileNames
