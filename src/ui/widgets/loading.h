#pragma once

#include "widgets/loading_overlay.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

// The busy overlay. `show` blocks user input to the whole application from the moment it is called
// until a `dismiss` has run, so a caller that shows it dismisses it on every path. The calls run in
// order, each after its own delay (a `success(…, 1000)` followed by `dismiss(500)` shows the mark after
// one second and hides half a second later). A success or error mark hides by itself after two seconds.
// Texts are shown as given: translate them first.
class Loading : public QObject {
    Q_OBJECT

public:
    static constexpr int markDisplayMs = 2000;
    static constexpr int defaultDismissDelayMs = 2000;

    // `host` is the window the overlay covers; a modal sheet open at the time of a call is covered instead.
    explicit Loading(QWidget *host, QObject *parent = nullptr);
    ~Loading() override;

    void show(const QString &text = {}, int delayMs = 0);
    void success(const QString &text = {}, int delayMs = 0);
    void error(const QString &text);
    // `done` runs once the overlay is hidden and input is allowed again.
    void dismiss(int delayMs = defaultDismissDelayMs, std::function<void()> done = {});

    bool isBlockingInput() const { return m_blocking; }
    bool isOverlayVisible() const;
    LoadingOverlay *overlay() const { return m_overlay; }

    static QString defaultText();

signals:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Step {
        int delayMs;
        std::function<void()> run;
    };

    void enqueue(int delayMs, std::function<void()> run);
    void runSteps();
    void present(int mark, const QString &text);
    void hideNow();
    void setBlocking(bool blocking);
    QWidget *coverTarget() const;

    QPointer<QWidget> m_host;
    QPointer<LoadingOverlay> m_overlay;
    std::deque<Step> m_steps;
    QTimer m_stepTimer;
    QTimer m_markTimer;
    bool m_blocking = false;
};
