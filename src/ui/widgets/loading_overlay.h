#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

// What the busy overlay draws: a dark mask over its parent and, centred, a dark box with a spinning
// ring, a success mark or an error mark, and a line of white text under it.
class LoadingOverlay : public QWidget {
    Q_OBJECT

public:
    enum class Mark { Busy, Success, Error };

    explicit LoadingOverlay(QWidget *parent);

    void present(Mark mark, const QString &text);
    Mark mark() const { return m_mark; }
    QString text() const { return m_text; }

    // Moves onto another parent (a modal sheet opened meanwhile) and covers it.
    void coverParent(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QRect boxRect() const;
    void paintIndicator(class QPainter &painter, const QRectF &area);

    Mark m_mark = Mark::Busy;
    QString m_text;
    int m_angle = 0;
    QTimer m_spin;
};
