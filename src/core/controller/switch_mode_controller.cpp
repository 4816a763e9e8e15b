/*
 * Keeps the switch-mode sheet's state (the chosen mode, the typed power level and the restart
 * choice) and turns it into commands. saveSwitchMode validates the level and asks for
 * confirmation, then calls start. start reads the current state, builds the list with
 * buildCommands and hands it to the runner with shards of the selected machines. The mode and
 * restart setters emit regionChanged so the sheet redraws.
 */
#include "switch_mode_controller.h"

#include "app/logger.h"
#include "controller/batch_command_runner.h"
#include "controller/batch_items.h"
#include "controller/machine_table_state.h"
#include "miner/command_vocabulary.h"
#include "port/ui_port.h"
#include "port/view_regions.h"

#include <QRegularExpression>

SwitchModeController::SwitchModeController(HomeServices services, MachineTableState *table, BatchCommandRunner *runner,
                                           QObject *parent)
    : QObject(parent), m_services(services), m_table(table), m_runner(runner) {}

const QList<KeyValueModel> &SwitchModeController::modeList() {
    static const QList<KeyValueModel> modes{{QStringLiteral("1"), QStringLiteral("正常模式")},
                                            {QStringLiteral("2"), QStringLiteral("高性能模式")},
                                            {QStringLiteral("3"), QStringLiteral("Power模式")}};
    return modes;
}

std::optional<QString> SwitchModeController::powerLevelError(const QString &level) {
    // Two stages give two messages: "abc" fails the number pattern, while "5" passes it but fails
    // the allowed list; the allowed list compares text, so "3.0" or "03" is rejected even though
    // it is numeric.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    static const QRegularExpression allowed(QStringLiteral("^(0|1|2|3|4|11|12|13|14|15|16)$"));
    if (level.isEmpty())
        return QStringLiteral("该字段为必填项");
    if (!number.match(level).hasMatch())
        return QStringLiteral("该字段必须为数字");
    if (!allowed.match(level).hasMatch())
        return QStringLiteral("该数字必须介于");
    return std::nullopt;
}

QStringList SwitchModeController::buildCommands(const QString &mode, const QString &powerLevel, int restartType) {
    const QString modeCommand = CommandVocabulary::workMode(mode);
    if (modeCommand.isEmpty())
        throw std::invalid_argument("unknown work mode");
    // For example, mode "3" with level "12" and restart 1 gives the mode command, the power-level
    // command for "12" and a reboot, in that order; modes "1" and "2" ignore the level.
    QStringList commands{modeCommand};
    if (mode == QLatin1String("3")) {
        if (powerLevelError(powerLevel))
            throw std::invalid_argument("the power level must be 0 to 4 or 11 to 16");
        commands << CommandVocabulary::powerLevelSet(powerLevel);
    }
    if (restartType == 1)
        commands << QString(MinerCommand::reboot);
    return commands;
}

void SwitchModeController::changeSwitchMode(const QString &key) {
    m_selectMode = key;
    // A level typed for the power mode is dropped when the mode changes.
    m_powerLevel.clear();
    emit regionChanged(ViewRegion::switchModeSheet);
}

void SwitchModeController::setRestartType(int value) {
    // Only 1 (reboot) and 2 (no reboot) are accepted; any other value leaves the choice and the
    // sheet unchanged.
    if (value != 1 && value != 2)
        return;
    m_restartType = value;
    emit regionChanged(ViewRegion::switchModeSheet);
}

void SwitchModeController::saveSwitchMode() {
    // Checked before asking, so an invalid level never reaches the confirmation.
    if (m_selectMode == QLatin1String("3") && powerLevelError(m_powerLevel))
        return; // the field shows why
    m_services.ui->confirm(QStringLiteral("注意"), QStringLiteral("确认修改吗"), true, [this](bool ok) {
        if (!ok)
            return;
        Logger::log(QStringLiteral("切换模式, 点击确定了, 准备执行指令"));
        // Logged when the answer arrives, so these are the values at that moment, the same ones
        // start reads.
        Logger::log(QStringLiteral("保存模式切换: selectMode = ") + m_selectMode + QStringLiteral("  powerLevel = ") +
                    m_powerLevel);
        start();
    });
}

bool SwitchModeController::start() {
    if (m_table->selectedCount() == 0) {
        m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("请选择机器"));
        return false;
    }
    try {
        const QStringList commands = buildCommands(m_selectMode, m_powerLevel, m_restartType);
        Logger::log(QStringLiteral("准备发送指令 [") + commands.join(QStringLiteral(", ")) + QStringLiteral("]"));
        const QList<QList<ScanIpModel>> shards = m_runner->shardsOf(BatchItems::fromRows(m_table->selectedMachines()));
        m_runner->multiSwitchModeAction(shards, commands);
        return true;
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("切换模式出现异常: ") + QString::fromUtf8(error.what()));
        // An unknown mode or level thrown by buildCommands reaches the person as the exception's
        // text.
        m_services.ui->alert(QStringLiteral("错误"), QString::fromUtf8(error.what()));
        return false;
    }
}

void SwitchModeController::reset() {
    // The restart choice is kept across a reset.
    m_selectMode = QStringLiteral("1");
    m_powerLevel.clear();
}
