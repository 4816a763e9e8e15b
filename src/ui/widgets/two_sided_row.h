#pragma once

#include <QWidget>

class QBoxLayout;

// One widget at the left and one at the right of a row; when the row is too narrow for both side by side, the
// right one moves under the left one instead of overlapping or clipping it.
class TwoSidedRow : public QWidget {
    Q_OBJECT

public:
    TwoSidedRow(QWidget *leading, QWidget *trailing, QWidget *parent = nullptr);

    bool isWrapped() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void chooseDirection();

    QWidget *m_leading;
    QWidget *m_trailing;
    QBoxLayout *m_box;
};
