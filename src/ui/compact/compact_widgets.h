#pragma once

class QBoxLayout;
class QLayout;
class QVBoxLayout;

#include <QColor>
#include <QString>
#include <QToolButton>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVariantAnimation;

namespace CompactStyle {
// The colour icons and secondary texts are drawn in, readable on either theme.
QColor iconColor();
// The blue of field names on the detail page, lighter on the dark theme.
QColor fieldNameColor();
QColor dividerColor();
// Radio buttons and tick boxes drawn in the theme's outline and primary colours, plainly visible on either theme.
QString choiceIndicatorSheet();
} // namespace CompactStyle

// An icon button with an on and an off icon; a press turns the icon half a turn (300 ms), flips the state and
// reports the new one.
class RotatingToggle : public QToolButton {
    Q_OBJECT
public:
    RotatingToggle(QString offIcon, QString onIcon, QWidget *parent = nullptr);
    bool isOn() const { return m_on; }
    // Sets the state without reporting it (the view model's value shown again).
    void setOn(bool on);

signals:
    void switched(bool on);

private:
    void paintIcon(qreal degrees);

    QString m_offIcon;
    QString m_onIcon;
    bool m_on = false;
    QVariantAnimation *m_turn;
};

// The bar at the top of each compact page: an optional back arrow, the title, then the page's buttons at the end.
class CompactTopBar : public QWidget {
    Q_OBJECT
public:
    explicit CompactTopBar(QWidget *parent = nullptr, bool withBack = false);
    void setTitle(const QString &text);
    QString title() const;
    void addTrailing(QWidget *widget);

signals:
    void backPressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QHBoxLayout *m_trailing;
};

// A plain icon button of the compact pages, tinted for the theme.
QToolButton *compactIconButton(const QString &icon, QWidget *parent, const QColor &color = QColor());

// A scrolling column of rows under `owner`, added to `layout` with the given space above and below it; the rows go
// into the returned layout (its widget is the rows' parent).
QVBoxLayout *addScrollingRows(QWidget *owner, QBoxLayout *layout, int verticalMargin);
// Empties a column of rows before it is drawn again. The widgets go later: the row being cleared may be the one
// whose signal got here.
void clearRows(QLayout *rows);

// A horizontal line as wide as the given share of its parent's width, centred.
class ShareDivider : public QWidget {
public:
    explicit ShareDivider(double share = 0.9, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_share;
};
