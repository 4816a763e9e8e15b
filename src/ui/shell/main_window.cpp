#include "shell/main_window.h"

#include "shell/main_page.h"
#include "shell/qt_ui_port.h"
#include "ui_resources.h"
#include "widgets/loading.h"

#include <QCloseEvent>
#include <QIcon>
#include <QWindowStateChangeEvent>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
    initUiResources();
    setWindowTitle(QStringLiteral("Rigwell"));
    setWindowIcon(QIcon(QStringLiteral(":/images/app_icon.svg")));
    resize(initialWidth, initialHeight);
    // Whatever state the platform starts it in, the window opens normal: not full screen, maximized or minimized.
    setWindowState(Qt::WindowNoState);

    m_loading = std::make_unique<Loading>(this);
    m_uiPort = std::make_unique<QtUiPort>(this, *m_loading);
    m_mainPage = new MainPage(*m_uiPort, this);
    setCentralWidget(m_mainPage);
}

MainWindow::~MainWindow() = default;

void MainWindow::closeEvent(QCloseEvent *event) {
    if (m_listener.onWindowClose() == MyWindowListener::CloseAction::Minimize) {
        event->ignore();
        showMinimized();
        return;
    }
    event->accept();
    emit endRequested();
}

void MainWindow::changeEvent(QEvent *event) {
    if (event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        const bool wasMinimized = change->oldState() & Qt::WindowMinimized;
        const bool isNowMinimized = windowState() & Qt::WindowMinimized;
        // Maximize and full-screen changes leave the flag alone; only entering or leaving minimized counts.
        if (isNowMinimized && !wasMinimized)
            m_listener.onWindowMinimize();
        else if (wasMinimized && !isNowMinimized)
            m_listener.onWindowRestore();
    }
    QMainWindow::changeEvent(event);
}
