/*
 * Builds export file names from a translated label, cleaned outside text and a millisecond stamp.
 */
#include "export_file_names.h"

#include "app/file_name_part.h"
#include "app/translation_library.h"

namespace ExportFileNames {

QString machineData(const QString &farmName, qint64 epochMs) {
    // FileNamePart::safe turns a farm named "A/B" into "A_B", keeping the name inside the chosen
    // folder.
    return Translate::text(QStringLiteral("机器数据")) + QLatin1Char('_') + FileNamePart::safe(farmName) +
           QLatin1Char('_') + QString::number(epochMs) + QStringLiteral(".xlsx");
}

QString machineLog(const QString &ip, const QString &dna, qint64 epochMs) {
    return Translate::text(QStringLiteral("机器日志")) + QLatin1Char('_') + FileNamePart::safe(ip) + QLatin1Char('_') +
           FileNamePart::safe(dna) + QLatin1Char('_') + QString::number(epochMs) + QStringLiteral(".txt");
}

} // namespace ExportFileNames
