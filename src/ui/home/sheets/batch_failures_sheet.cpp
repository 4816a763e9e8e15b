/*
 * Shows the runner's failed and skipped machines as a read-only three-column list: address, status
 * and reason. Two buttons forward straight to the runner: one shows the failures in the table, the
 * other exports them. `fill` runs from `retranslate`, at construction and on every language
 * change, so the translated status and reason texts follow the language.
 */
#include "home/sheets/batch_failures_sheet.h"

#include "controller/batch_command_runner.h"
#include "ui_text.h"
#include "widgets/read_only_list.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kInset = 20;

} // namespace

BatchFailuresSheet::BatchFailuresSheet(BatchCommandRunner &runner, QWidget *parent)
    : QWidget(parent), m_runner(runner) {
    setObjectName(QStringLiteral("batchFailuresSheetPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, 12, kInset, kInset);
    layout->setSpacing(12);

    m_list = ReadOnlyList::create(3, QStringLiteral("failureList"), this);
    layout->addWidget(m_list, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_showInTable = new QPushButton(this);
    m_showInTable->setObjectName(QStringLiteral("showFailuresInTableButton"));
    m_export = new QPushButton(this);
    m_export->setObjectName(QStringLiteral("exportFailuresButton"));
    // Both buttons get the same pointing cursor and sit right-aligned after the stretch.
    for (QPushButton *button : {m_showInTable, m_export}) {
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(m_showInTable, &QPushButton::clicked, &m_runner, &BatchCommandRunner::showFailuresInTable);
    connect(m_export, &QPushButton::clicked, &m_runner, &BatchCommandRunner::exportFailures);
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &BatchFailuresSheet::retranslate);
    retranslate();
}

// `setRowCount` drops rows beyond the runner's list, and each `setItem` replaces the old cell.
// Status is one of two translated keys, chosen by `skipped`. The reason is itself translated as a
// key.
void BatchFailuresSheet::fill() {
    const QList<BatchFailure> &failures = m_runner.shownFailures();
    m_list->setRowCount(int(failures.size()));
    for (int row = 0; row < failures.size(); ++row) {
        const BatchFailure &failure = failures[row];
        m_list->setItem(row, 0, ReadOnlyList::cell(failure.ip));
        m_list->setItem(
            row, 1,
            ReadOnlyList::cell(tr_(failure.skipped ? QStringLiteral("已跳过的机器") : QStringLiteral("失败的机器"))));
        m_list->setItem(row, 2, ReadOnlyList::cell(tr_(failure.reason)));
    }
}

void BatchFailuresSheet::retranslate() {
    // The address column title stays untranslated.
    m_list->setHorizontalHeaderLabels({QStringLiteral("IP"), tr_(QStringLiteral("状态")), tr_(QStringLiteral("原因"))});
    m_showInTable->setText(tr_(QStringLiteral("在表格中显示")));
    m_export->setText(tr_(QStringLiteral("导出CSV")));
    fill();
}
