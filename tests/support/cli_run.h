#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the built rigwell-cli (integration tests only: RIGWELL_CLI_BIN comes from their build), with
// `standardInput` as its whole input (none by default), killed after `timeoutMs`; exit code -1 when it did not end
// normally.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline CliRun runCli(const QStringList &arguments, int timeoutMs = 60000, const QString &workingDirectory = {},
                     const QByteArray &standardInput = {}) {
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(RIGWELL_CLI_BIN, arguments);
    if (!standardInput.isEmpty())
        process.write(standardInput);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}
