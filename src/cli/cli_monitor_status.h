#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// What a `rigwell-cli monitor start` process records about its job, for `monitor status` and `monitor stop` run
// from another shell: one small JSON file in the per-user data folder, replaced whole at each change.
struct CliMonitorStatus {
    qint64 pid = 0;
    QString state; // "running", "finished", "stopped"
    QDateTime startDate;
    int monitoringCycle = 0;
    int executionFrequency = 0;
    int machines = 0;
    int writesDone = 0;
    int lastWritten = 0; // machines written in the last round
    int lastSilent = 0;  // of those, machines that did not answer
    QString lastError;   // the write error that ended the last round early
    QString folder;      // the documents folder of the daily folders

    static QString path();
    // Absent when no job was ever recorded or the file cannot be read.
    static std::optional<CliMonitorStatus> read();
    // False with `error` set when the file could not be written.
    bool write(QString *error) const;
    // The recorded process is still this program (so a stop signal never reaches a process that reused the id).
    bool processAlive() const;
};
