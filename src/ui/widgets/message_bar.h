#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// A short message near the bottom of the window (a "snack bar"), optionally with one action button.
// A new message replaces the one shown. It hides itself after a few seconds, or when its action runs.
class MessageBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int displayMs = 4000;
    static constexpr int actionDisplayMs = 10000;

    explicit MessageBar(QWidget *window);

    // Texts are shown as given (plain text): translate them first. An empty action label shows no button.
    // `closed` runs once when this message goes: hidden by time, by its close button, by its action, or replaced.
    void showMessage(const QString &text, const QString &actionLabel = {}, std::function<void()> action = {},
                     std::function<void()> closed = {});

    QString text() const;
    QPushButton *actionButton() const { return m_actionButton; }
    QPushButton *closeButton() const { return m_closeButton; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void runClosed();

    QLabel *m_label;
    QPushButton *m_actionButton;
    QPushButton *m_closeButton;
    std::function<void()> m_action;
    std::function<void()> m_closed;
    QTimer m_hideTimer;
};
