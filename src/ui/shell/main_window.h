#pragma once

#include "shell/my_window_listener.h"

#include <QMainWindow>

#include <memory>

class Loading;
class MainPage;
class QtUiPort;

// The application's one window, "Rigwell", 1400 × 900. The close button minimizes it; a close request
// that arrives while it is minimized ends the program.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int initialWidth = 1400;
    static constexpr int initialHeight = 900;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    MainPage *mainPage() const { return m_mainPage; }
    QtUiPort &uiPort() const { return *m_uiPort; }
    Loading &loading() const { return *m_loading; }
    const MyWindowListener &windowListener() const { return m_listener; }

signals:
    // The close request that ends the program has been accepted.
    void endRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    MyWindowListener m_listener;
    std::unique_ptr<Loading> m_loading;
    std::unique_ptr<QtUiPort> m_uiPort;
    MainPage *m_mainPage;
};
