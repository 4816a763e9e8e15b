#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a knob, in the theme's primary colour when on. `scale` shrinks it
// (the segment table shows its switches at 70 %).
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget *parent = nullptr, qreal scale = 1.0);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_scale;
};

// A round check mark: an outlined circle, filled with a tick when checked. Pressing it only reports the press;
// the page decides what is checked.
class RoundCheck : public QAbstractButton {
    Q_OBJECT

public:
    explicit RoundCheck(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
};
