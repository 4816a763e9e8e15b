/*
 * Runs the change-pool flow. changePool checks that profiles exist, that one is chosen and that
 * machines are selected, and then asks for confirmation. start then builds the command list for
 * the chosen profile and hands the selected machines, split into shards, to the batch runner.
 * selectPool and setWorkType only store the choice and ask the sheet region to redraw.
 * buildCommands reads the stored login credentials and gives every machine the same four commands.
 */
#include "change_pool_controller.h"

#include "app/default_login.h"
#include "app/logger.h"
#include "controller/batch_command_runner.h"
#include "controller/batch_items.h"
#include "controller/machine_table_state.h"
#include "db/login_credentials_dao.h"
#include "miner/command_vocabulary.h"
#include "port/ui_port.h"
#include "port/view_regions.h"
#include "service/place_service.h"

ChangePoolController::ChangePoolController(HomeServices services, MachineTableState *table, BatchCommandRunner *runner,
                                           QObject *parent)
    : QObject(parent), m_services(services), m_table(table), m_runner(runner) {}

QList<PoolModel> ChangePoolController::pools() const {
    return m_services.place ? m_services.place->pools().poolList() : QList<PoolModel>();
}

void ChangePoolController::selectPool(const PoolModel &profile) {
    // A profile without an id stores an empty id, which changePool treats as no choice and answers
    // with the select-a-pool alert.
    m_selectPoolId = profile.id.value_or(QString());
    emit regionChanged(ViewRegion::changePoolSheet);
}

void ChangePoolController::setWorkType(int value) {
    // Values other than 1 and 2 are ignored without a redraw, so m_workType stays 1 or 2.
    if (value != 1 && value != 2)
        return;
    m_workType = value;
    emit regionChanged(ViewRegion::changePoolSheet);
}

QStringList ChangePoolController::buildCommands(const PoolModel &profile, int workType) const {
    LoginCredentialsModel stored;
    // A failing credentials read is only logged; stored stays default-constructed and is passed as
    // is to DefaultLogin::resolve.
    try {
        if (m_services.loginDao)
            stored = m_services.loginDao->getLoginCredentials(QStringLiteral("1"));
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("读取登录凭证失败: ") + QString::fromUtf8(error.what()));
    }
    const LoginCredentialsModel login = DefaultLogin::resolve(stored);
    // Example: worker "farm1" with work type 1 becomes "farm1.[%work_ip%]", a placeholder kept
    // literally in the command text, while work type 2 keeps "farm1".
    const QString worker =
        profile.worker.value_or(QString()) + (workType == 1 ? QStringLiteral(".[%work_ip%]") : QString());
    const QString user = login.username.value_or(QString());
    const QString password = login.password.value_or(QString());
    const QString poolPassword = profile.password.value_or(QString());
    // Slots 0, 1 and 2 take pool1, pool2 and pool3, with an absent pool as an empty string. All
    // three share the worker and pool password, and the reboot comes last in the list.
    return {CommandVocabulary::setPool(user, password, 0, profile.pool1.value_or(QString()), worker, poolPassword),
            CommandVocabulary::setPool(user, password, 1, profile.pool2.value_or(QString()), worker, poolPassword),
            CommandVocabulary::setPool(user, password, 2, profile.pool3.value_or(QString()), worker, poolPassword),
            QString(MinerCommand::reboot)};
}

void ChangePoolController::changePool() {
    QStringList selected;
    for (const MachineLogModel &row : m_table->selectedMachines())
        selected << row.ip.value_or(QString());
    Logger::log(QStringLiteral("更改矿池 selectPoolId = ") + m_selectPoolId + QStringLiteral("  multipleMap = [") +
                selected.join(QStringLiteral(", ")) + QStringLiteral("]"));
    // Checked before the pool choice and the selection, so a farm with no profiles goes to pool
    // settings even when nothing is selected.
    if (pools().isEmpty()) {
        m_services.ui->closeSheet(SheetId::changePool);
        emit poolSettingsRequested();
        return;
    }
    if (m_selectPoolId.isEmpty()) {
        m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("请选择矿池"));
        return;
    }
    if (m_table->selectedCount() == 0) {
        m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("请选择机器"));
        return;
    }
    // The callback runs when the operator answers. The profile is looked up again by id in a fresh
    // pools() call, so a profile that is gone by then ends at the alert below.
    m_services.ui->confirm(QStringLiteral("注意"), QStringLiteral("修改矿池后机器会自动进行重启"), true,
                           [this](bool ok) {
                               if (!ok)
                                   return;
                               Logger::log(QStringLiteral("设置矿池, 点击确定了, 准备执行指令"));
                               for (const PoolModel &profile : pools()) {
                                   if (profile.id.value_or(QString()) != m_selectPoolId)
                                       continue;
                                   // Only the first profile with the chosen id is used; the sheet
                                   // stays open when start refuses.
                                   if (start(profile))
                                       m_services.ui->closeSheet(SheetId::changePool);
                                   return;
                               }
                               m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("请选择矿池"));
                           });
}

bool ChangePoolController::start(const PoolModel &profile) {
    // Checked again because start is public and can run without changePool's checks.
    if (m_table->selectedCount() == 0) {
        m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("请选择机器"));
        return false;
    }
    QStringList commands;
    try {
        commands = buildCommands(profile, m_workType);
    } catch (const std::invalid_argument &error) {
        // Nothing is sent: no machine gets a part of the list.
        Logger::log(QStringLiteral("更改矿池 参数错误: ") + QString::fromUtf8(error.what()));
        m_services.ui->alert(QStringLiteral("错误"), QString::fromUtf8(error.what()));
        return false;
    }
    // The selected rows become batch items split into shards. The delay dialog is shown before the
    // batch action starts.
    const QList<QList<ScanIpModel>> shards = m_runner->shardsOf(BatchItems::fromRows(m_table->selectedMachines()));
    m_runner->showDelayDialog();
    m_runner->multiChangePoolAction(shards, commands);
    return true;
}
