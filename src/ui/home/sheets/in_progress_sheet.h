#pragma once

#include <QWidget>

class QLabel;

// Shown while a batch of commands runs: an animation above "指令正在执行中". It has no buttons; the batch's
// summary closes it.
class InProgressSheet : public QWidget {
    Q_OBJECT
public:
    explicit InProgressSheet(QWidget *parent = nullptr);

private:
    void retranslate();

    QLabel *m_text;
};
