/*
 * Stores and loads the `monitor` job's status as one JSON object in a file in the per-user data
 * folder. write replaces the file whole through QSaveFile, so read never sees a half-written file,
 * and read turns each key back into a field. processAlive lets other processes tell whether the
 * recorded job's process still runs this program.
 */
#include "cli_monitor_status.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>

// The same path serves writer and readers; it depends only on the application's data location.
QString CliMonitorStatus::path() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/monitor_job.json");
}

std::optional<CliMonitorStatus> CliMonitorStatus::read() {
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 64 KiB; unparsable text or a non-object gives an empty object, treated like a
    // missing file.
    const QJsonObject json = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    if (json.isEmpty())
        return std::nullopt;
    CliMonitorStatus status;
    // Missing keys give 0 or empty strings rather than failing the read.
    status.pid = json.value("pid").toInteger();
    status.state = json.value("state").toString();
    // A missing or malformed date gives an invalid QDateTime.
    status.startDate = QDateTime::fromString(json.value("startDate").toString(), Qt::ISODate);
    status.monitoringCycle = json.value("monitoringCycle").toInt();
    status.executionFrequency = json.value("executionFrequency").toInt();
    status.machines = json.value("machines").toInt();
    status.writesDone = json.value("writesDone").toInt();
    status.lastWritten = json.value("lastWritten").toInt();
    status.lastSilent = json.value("lastSilent").toInt();
    status.lastError = json.value("lastError").toString();
    status.folder = json.value("folder").toString();
    return status;
}

bool CliMonitorStatus::write(QString *error) const {
    const QJsonObject json{{"pid", pid},
                           {"state", state},
                           {"startDate", startDate.toString(Qt::ISODate)},
                           {"monitoringCycle", monitoringCycle},
                           {"executionFrequency", executionFrequency},
                           {"machines", machines},
                           {"writesDone", writesDone},
                           {"lastWritten", lastWritten},
                           {"lastSilent", lastSilent},
                           {"lastError", lastError},
                           {"folder", folder}};
    // Creates the data folder the first time; a failure here shows up as the open failing below.
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QSaveFile file(path());
    // QSaveFile writes a temporary file and only replaces the real one on commit, so any failure
    // leaves the previous status intact; `error` must not be null.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(json).toJson()) < 0 || !file.commit()) {
        *error = path() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

bool CliMonitorStatus::processAlive() const {
    // Signal 0 only probes: success or EPERM (exists but owned by someone else) means the id is in
    // use; a non-positive id is refused outright.
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    // Linux /proc links; an unreadable link gives an empty path, which counts as not alive, so an
    // id reused by another program is never taken for the job.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    return !exe.isEmpty() && exe == QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}
