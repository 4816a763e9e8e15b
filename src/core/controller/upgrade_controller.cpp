/*
 * Loads a firmware image, cuts it into upgrade commands and runs them on the machines selected in
 * the table. A load goes through uploadUpgrade, which either stores the image, its file name and
 * its command pieces together or clears all three in refused. doUpgrade confirms with the
 * operator, shards the selection and hands the shards to the batch runner through
 * multiUpgradeAction. The returned operation's signals then feed upgradeBegin and
 * parseUpgradeResult, which keep one response line per address. m_run marks the running operation:
 * while it is set, no second run starts, and its finished signal clears it.
 */
#include "upgrade_controller.h"

#include "app/logger.h"
#include "controller/batch_command_runner.h"
#include "controller/batch_items.h"
#include "controller/machine_table_state.h"
#include "engine/machine_operation.h"
#include "miner/command_vocabulary.h"
#include "miner/upgrade_pieces.h"
#include "port/ui_port.h"
#include "port/view_regions.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

UpgradeController::UpgradeController(HomeServices services, MachineTableState *table, BatchCommandRunner *runner,
                                     QObject *parent)
    : QObject(parent), m_services(services), m_table(table), m_runner(runner) {}

QString UpgradeController::sendToText() const {
    QStringList addresses;
    for (const MachineLogModel &row : m_table->selectedMachines())
        addresses << row.ip.value_or(QString());
    return addresses.join(QStringLiteral(" , "));
}

void UpgradeController::uploadFile() {
    m_services.ui->pickFile(QStringLiteral("机器升级描述"), {QStringLiteral("Firmware (*.aup *.bmu *.AUP *.BMU)")},
                            [this](const QString &path) {
                                // An empty path means the picker was cancelled: only logged, and
                                // the loaded file stays as it was.
                                if (path.isEmpty()) {
                                    Logger::log(QStringLiteral("用户取消选择文件"));
                                    return;
                                }
                                loadWithOverlay(path, QFileInfo(path).fileName());
                            });
}

void UpgradeController::dragUploadFile(const QString &path, const QString &name) {
    // The extension is what follows the last dot, lower-cased: "fw.v2.AUP" gives "aup", and a name
    // without a dot gives an empty extension, which is refused.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension != QLatin1String("aup") && extension != QLatin1String("bmu")) {
        Logger::log(QStringLiteral("拖拽上传文件出现异常: 升级文件类型有误 ") + name);
        m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("升级文件类型有误"));
        return;
    }
    loadWithOverlay(path, name);
}

// Every path through here shows the overlay and dismisses it, so it is never left up. The old
// pieces are cleared first, so canUpgrade is false while loading.
void UpgradeController::loadWithOverlay(const QString &path, const QString &name) {
    m_services.ui->showLoading();
    m_commands.clear();
    if (!path.isEmpty())
        uploadUpgrade(path, name);
    else
        refused(QStringLiteral("升级文件无法读取"), QStringLiteral("empty path"));
    m_services.ui->dismissLoading();
}

bool UpgradeController::uploadUpgrade(const QString &path, const QString &name) {
    const QFileInfo info(path);
    if (info.isDir()) {
        refused(QStringLiteral("请选择文件, 而不是文件夹"), path + QStringLiteral(" is a folder"));
        return false;
    }
    QFile file(path);
    // Only a regular file: a device or a pipe has no end to read up to.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        refused(QStringLiteral("升级文件无法读取"), path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // The size is checked before readAll, so an oversized file is never read into memory.
    if (file.size() > UpgradePieces::kMaxImageBytes) {
        refused(QStringLiteral("升级文件过大"), QStringLiteral("%1 bytes").arg(file.size()));
        return false;
    }
    const QByteArray image = file.readAll();
    // A read error or a short read counts as unreadable, so a partial image is never cut into
    // pieces.
    if (file.error() != QFileDevice::NoError || image.size() != file.size()) {
        refused(QStringLiteral("升级文件无法读取"), path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    if (image.isEmpty()) {
        refused(QStringLiteral("升级文件为空"), path + QStringLiteral(" is empty"));
        return false;
    }
    try {
        // Each load gets a fresh random uid, and its version comes from today's date. An exception
        // from build is reported to the operator as an oversized file.
        const quint32 uid = QRandomGenerator::global()->generate();
        m_commands = UpgradePieces::build(image, uid, UpgradePieces::mmVersionFor(QDate::currentDate()));
    } catch (const std::exception &error) {
        refused(QStringLiteral("升级文件过大"), QString::fromUtf8(error.what()));
        return false;
    }
    // The image and name are stored only after build succeeded, so they always match m_commands.
    m_image = image;
    m_fileName = name;
    Logger::log(QStringLiteral("文件读取完毕: \nfile path : ") + path + QStringLiteral("\nfile name : ") + name +
                QStringLiteral(",  "));
    m_services.ui->loadingSuccess();
    notifyFile();
    return true;
}

// All three parts of the loaded file are cleared together, and both file regions are redrawn
// empty.
void UpgradeController::refused(const QString &messageKey, const QString &error) {
    Logger::log(QStringLiteral("解析文件失败: ") + error);
    m_commands.clear();
    m_image.clear();
    m_fileName.clear();
    m_services.ui->alert(QStringLiteral("错误"), messageKey);
    notifyFile();
}

void UpgradeController::removeUploadFile() {
    Logger::log(QStringLiteral("移除上传的文件"));
    m_fileName.clear();
    m_image.clear();
    m_commands.clear();
    notifyFile();
}

void UpgradeController::notifyFile() {
    emit regionChanged(ViewRegion::upgradeUploadButton);
    emit regionChanged(ViewRegion::upgradeSendToInput);
}

void UpgradeController::doUpgrade() {
    if (!canUpgrade())
        return;
    m_services.ui->confirm(
        QStringLiteral("确认升级吗"), QStringLiteral("成功升级后机器会自动进行重启"), true, [this](bool ok) {
            if (!ok || !canUpgrade()) // a run may have started while the question was open
                return;
            Logger::log(QStringLiteral("开始升级 命令长度 : %1").arg(m_commands.size()));
            // The selected rows become work items, split into at most UpgradeWorker::kMaxWorkers
            // shards.
            const QList<ScanIpModel> items = BatchItems::fromRows(m_table->selectedMachines());
            const QList<QList<ScanIpModel>> shards = MachineOperation::split(items, UpgradeWorker::kMaxWorkers);
            Logger::log(QStringLiteral("需要拆分为 %1 个分片").arg(shards.size()));
            // The stored pieces stay as they are: every run ends in exactly one reboot.
            multiUpgradeAction(shards, m_commands + QStringList{QString(MinerCommand::reboot)});
        });
}

MachineOperation *UpgradeController::multiUpgradeAction(const QList<QList<ScanIpModel>> &devicesList,
                                                        const QStringList &cmdList) {
    // A second run while one is going is refused with null, and the current run is kept.
    if (isUpgrading())
        return nullptr;
    UpgradeStart start;
    start.image = m_image;
    start.fileName = m_fileName;
    start.httpPort = m_httpPort;
    start.timeouts = m_timeouts;
    start.web = m_webOptions;
    MachineOperation *run = m_runner->multiUpgradeAction(devicesList, cmdList, start);
    // When the runner starts nothing, m_run stays null and no region changes.
    if (!run)
        return nullptr;
    m_run = run;
    connect(run, &MachineOperation::specificArrived, this,
            [this](const QVariant &payload) { upgradeBegin(payload.toString()); });
    connect(run, &MachineOperation::resultsArrived, this,
            [this](int, const QList<MachineResult> &results) { parseUpgradeResult(results); });
    connect(run, &MachineOperation::finished, this, [this, run] {
        // Only the current run may clear m_run, so a late finished signal from an earlier
        // operation leaves a newer run marked.
        if (m_run != run)
            return;
        m_run = nullptr;
        emit regionChanged(ViewRegion::upgradeUploadButton);
        emit upgradeFinished();
    });
    emit regionChanged(ViewRegion::upgradeUploadButton);
    return run;
}

void UpgradeController::upgradeBegin(const QString &item) {
    Logger::log(QStringLiteral("升级开始: ") + item);
    const QJsonDocument json = QJsonDocument::fromJson(item.toUtf8());
    // A payload that is not JSON, or that has no ip, yields an empty address; it is logged and
    // shows no response.
    const QString ip = ScanIpModel::fromJson(json.object()).ip.value_or(QString());
    if (ip.isEmpty()) {
        Logger::log(QStringLiteral("解析升级开始消息失败: ") + item);
        return;
    }
    setResponse(ip, QStringLiteral("Upgrading now..."));
    emit machineBegan(ip);
}

void UpgradeController::parseUpgradeResult(const QList<MachineResult> &results) {
    // The runner has logged the block and each pair.
    for (const MachineResult &result : results)
        setResponse(result.key, result.value());
}

void UpgradeController::setResponse(const QString &ip, const QString &text) {
    // A known address has its text replaced in place, so the list keeps the order in which
    // machines first appeared.
    const auto found = std::find_if(m_responses.begin(), m_responses.end(),
                                    [&ip](const QPair<QString, QString> &entry) { return entry.first == ip; });
    if (found != m_responses.end())
        found->second = text;
    else
        m_responses.append({ip, text});
    emit regionChanged(ViewRegion::upgradeResponse);
}

// m_run is not touched and no region is signalled, so a running upgrade still finishes and reports
// through its connections.
void UpgradeController::reset() {
    m_fileName.clear();
    m_image.clear();
    m_commands.clear();
    m_responses.clear();
}
