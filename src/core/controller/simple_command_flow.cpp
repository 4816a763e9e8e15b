/*
 * Turns an action button into a batch. buildCommonCommandDialog picks a confirmation text from the
 * button code and the selection size, then runs either at once or from the confirm callback. run
 * builds shards from the current selection and hands the code's button commands to the runner.
 */
#include "simple_command_flow.h"

#include "app/logger.h"
#include "controller/batch_command_runner.h"
#include "controller/batch_items.h"
#include "controller/machine_table_state.h"
#include "miner/command_vocabulary.h"
#include "port/ui_port.h"
#include "port/view_regions.h"

SimpleCommandFlow::SimpleCommandFlow(HomeServices services, MachineTableState *table, BatchCommandRunner *runner)
    : m_services(services), m_table(table), m_runner(runner) {}

void SimpleCommandFlow::buildCommonCommandDialog(const KeyValueModel &entry) {
    const QString code = entry.key;
    const int count = m_table->selectedCount();
    UiText question;
    if (code == QLatin1String("8") || code == QLatin1String("10"))
        question = UiText(QStringLiteral("修改后机器会自动进行重启"));
    else if (code == QLatin1String("11") || code == QLatin1String("13"))
        question = UiText(QStringLiteral("确认要继续执行吗?"));
    else if (code == QLatin1String("3") && count > 1)
        // One click must not restart a whole farm: a reboot of more than one machine asks first.
        question = UiText(QStringLiteral("确认要重启多台机器吗"), {{QStringLiteral("count"), QString::number(count)}});
    // Codes without a question, and "3" with a single machine, run without asking.
    if (question.isEmpty()) {
        run(code);
        return;
    }
    // Adds the count line to a multi-machine question, e.g. code "11" with 3 selected asks
    // "确认要继续执行吗?" and then the count line with 3; "3" is skipped because its own question already
    // carries the count.
    if (count > 1 && code != QLatin1String("3"))
        question.addLine(
            UiText(QStringLiteral("确认要让多台机器执行"), {{QStringLiteral("count"), QString::number(count)}}));
    m_services.ui->confirm(QStringLiteral("注意"), question, true, [this, code](bool ok) {
        if (ok)
            run(code);
    });
}

void SimpleCommandFlow::run(const QString &code) {
    // The selection is read again here, both on the direct path and when the answer arrives after
    // the dialog.
    if (m_table->selectedCount() == 0) {
        m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("请选择机器"));
        return;
    }
    m_runner->showDelayDialog();
    try {
        const QList<ScanIpModel> items = BatchItems::fromRows(m_table->selectedMachines());
        const QList<QList<ScanIpModel>> shards = m_runner->shardsOf(items);
        m_runner->multiCommonAction(shards, CommandVocabulary::buttonCommands(code));
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("执行指令出现异常: ") + QString::fromUtf8(error.what()));
        // A failure while building or starting the batch is logged and closes the in-progress
        // sheet.
        m_services.ui->closeSheet(SheetId::inProgress);
    }
}
