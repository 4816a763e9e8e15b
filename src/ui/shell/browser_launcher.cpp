#include "shell/browser_launcher.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace BrowserLauncher {

QString program() {
    if (const QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-open")); !xdg.isEmpty())
        return xdg;
    const QString browsers = qEnvironmentVariable("BROWSER");
    if (const QString first = browsers.section(QLatin1Char(':'), 0, 0).trimmed(); !first.isEmpty())
        if (const QString found = QStandardPaths::findExecutable(first); !found.isEmpty())
            return found;
    for (const char *name : {"x-www-browser", "sensible-browser"})
        if (const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name)); !found.isEmpty())
            return found;
    return {};
}

bool open(const QUrl &url, std::function<void(int exitStatus)> failed) {
    const QString launcher = program();
    if (launcher.isEmpty())
        return false;
    // Not parented: a browser still running when the program ends keeps running (a QProcess that is destroyed
    // kills its process). It goes when the launcher ends.
    auto *process = new QProcess;
    process->setProgram(launcher);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    // What the browser prints goes where the program's own output goes, as with the desktop's URL handler; nothing
    // is held in a pipe it could fill.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    auto report = std::make_shared<std::function<void(int)>>(std::move(failed));
    QObject::connect(process, &QProcess::finished, process,
                     [process, started, report](int exitCode, QProcess::ExitStatus status) {
                         const bool error = status != QProcess::NormalExit || exitCode != 0;
                         if (error && started->elapsed() < watchMs && *report)
                             (*report)(status == QProcess::NormalExit ? exitCode : -1);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        if (*report)
            (*report)(-1);
        process->deleteLater();
    });
    process->start();
    return true;
}

} // namespace BrowserLauncher
