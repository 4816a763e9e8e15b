#pragma once

#include <QAbstractButton>

// The round close button at the end of a sheet header: 40 × 40, light grey fill, black cross.
class SheetCloseButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SheetCloseButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void retranslate();
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};
