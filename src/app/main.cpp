#include "app/logger.h"
#include "miner/exchange_loop.h"
#include "service/place_service.h"
#include "service/service_bootstrap.h"
#include "shell/desktop_pages.h"
#include "shell/main_window.h"
#include "shell/ui_setup.h"

#include <QApplication>
#include <QMessageBox>

// Start-up: the settings store and the three services first, then the window with its pages.
// A settings text or database the program cannot read is reported and nothing is changed.
int main(int argc, char **argv) {
    ExchangeLoop::raiseOpenFileLimit(); // a scan keeps thousands of sockets open
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Rigwell"));
    QApplication::setApplicationName(QStringLiteral("rigwell"));
    prepareUiApplication(app);

    MainWindow window;
    QObject::connect(&window, &MainWindow::endRequested, &app, &QApplication::quit);

    bool startFailed = false;
    ServiceBootstrap bootstrap;
    QObject::connect(&bootstrap, &ServiceBootstrap::failed, &app, [&](const QString &message) {
        startFailed = true;
        QMessageBox::critical(nullptr, QStringLiteral("Rigwell"),
                              QStringLiteral("Rigwell cannot start:\n\n%1\n\nNothing was changed.").arg(message));
        QApplication::exit(1); // when the event loop already runs
    });
    QObject::connect(&bootstrap, &ServiceBootstrap::ready, &app, [&] {
        // rigwell-cli and its daemon may change the settings while the window runs: the screens follow.
        PlaceService::to()->followStoreChanges();
        installDesktopPages(window);
        window.show();
        window.activateWindow();
    });
    bootstrap.start(true);
    if (startFailed)
        return 1;
    return QApplication::exec();
}
