#pragma once

#include <QWidget>

class CompactTopBar;
class MachineDetailViewModel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The compact machine detail: every field of the record, "刷新" below the list, and the raw reply of the last
// refresh under the button. Tapping a value shows it whole in "内容".
class CompactDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit CompactDetailPage(MachineDetailViewModel *detail, QWidget *parent = nullptr);

    QPushButton *refreshButton() const { return m_refresh; }

signals:
    void backPressed();

private:
    void redraw();

    MachineDetailViewModel *m_detail;
    CompactTopBar *m_topBar;
    QWidget *m_fields;
    QVBoxLayout *m_fieldLayout;
    QPushButton *m_refresh;
    QPlainTextEdit *m_raw;
};
