#pragma once

#include <QWidget>

class BatchCommandRunner;
class QLabel;
class QPushButton;
class QTableWidget;

// What "Check" opens after a batch: each machine that failed or was skipped, with why (no reply, the miner's refusal
// in its own words, a command its kind does not have); from here the table can show them alone, or the list goes to
// a CSV file.
class BatchFailuresSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr char titleKey[] = "失败和跳过的机器";

    explicit BatchFailuresSheet(BatchCommandRunner &runner, QWidget *parent = nullptr);

    QTableWidget *list() const { return m_list; }
    QPushButton *showInTableButton() const { return m_showInTable; }
    QPushButton *exportButton() const { return m_export; }

private:
    void fill();
    void retranslate();

    BatchCommandRunner &m_runner;
    QTableWidget *m_list;
    QPushButton *m_showInTable;
    QPushButton *m_export;
};
