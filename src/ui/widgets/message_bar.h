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

    explicit MessageBar(QWidget *window);

    // Texts are shown as given: translate them first. An empty action label shows no button.
    void showMessage(const QString &text, const QString &actionLabel = {}, std::function<void()> action = {});

    QString text() const;
    QPushButton *actionButton() const { return m_actionButton; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QLabel *m_label;
    QPushButton *m_actionButton;
    std::function<void()> m_action;
    QTimer m_hideTimer;
};
