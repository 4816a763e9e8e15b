/*
 * Shows the screen side of batches that the owned BatchService runs. Every start goes through
 * present(), which records in m_shown, keyed by the operation pointer, whether a summary shows and
 * which sheet closes when the batch ends. The service's batchFinished reaches finished(), which
 * takes that record, shows the summary, closes the sheet and re-emits the signal. The summary's
 * "Check" action copies its failures into m_shownFailures and opens the failures sheet; from there
 * showFailuresInTable() filters the machine table and exportFailures() writes a CSV file.
 */
#include "batch_command_runner.h"

#include "app/logger.h"
#include "controller/machine_table_state.h"
#include "port/ui_port.h"
#include "port/view_regions.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

BatchCommandRunner::BatchCommandRunner(HomeServices services, MachineTableState *table, QObject *parent)
    : QObject(parent), m_services(services), m_table(table), m_service(std::make_unique<BatchService>()) {
    // Results of every service batch, scheduled ones included, pass straight through this object's
    // own resultsArrived.
    connect(m_service.get(), &BatchService::resultsArrived, this, &BatchCommandRunner::resultsArrived);
    connect(m_service.get(), &BatchService::batchFinished, this, &BatchCommandRunner::finished);
    connect(m_service.get(), &BatchService::startFailed, this,
            [this] { m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("指令线程启动失败")); });
}

BatchCommandRunner::~BatchCommandRunner() {
    // Running batches are cancelled here, while m_service and the connections to it still exist.
    cancelAll();
}

QList<QList<ScanIpModel>> BatchCommandRunner::shardsOf(const QList<ScanIpModel> &items) const {
    // The worker-count setting is the requested shard count; the log reports how many shards split
    // actually produced.
    const QList<QList<ScanIpModel>> shards = MachineOperation::split(items, m_services.scanSettings().threadCount);
    Logger::log(QStringLiteral("需要拆分为 %1 个分片").arg(shards.size()));
    return shards;
}

MachineOperation *BatchCommandRunner::multiCommonAction(const QList<QList<ScanIpModel>> &devicesList,
                                                        const QStringList &cmdList, bool showSnackBar,
                                                        const QString &closeSheetId) {
    // The lambda captures by reference, which holds because present() calls it at once and does
    // not keep it.
    return present({showSnackBar, closeSheetId}, [&] {
        return m_service->start(BatchService::Kind::Common, devicesList, cmdList, m_services.scanSettings(),
                                m_useDefaultMachineGateway);
    });
}

MachineOperation *BatchCommandRunner::multiSwitchModeAction(const QList<QList<ScanIpModel>> &devicesList,
                                                            const QStringList &cmdList) {
    // Refused, the sheet stays open with its inputs; a batch that runs closes it when it ends.
    return present(
        {true, SheetId::switchMode},
        [&] {
            // Same start as the common runner but of kind SwitchMode; the false below keeps the
            // sheet and its inputs open when the start is refused.
            return m_service->start(BatchService::Kind::SwitchMode, devicesList, cmdList, m_services.scanSettings(),
                                    m_useDefaultMachineGateway);
        },
        false);
}

MachineOperation *BatchCommandRunner::multiUpgradeAction(const QList<QList<ScanIpModel>> &devicesList,
                                                         const QStringList &cmdList, UpgradeStart start) {
    // Moving `start` is fine because present() runs the lambda exactly once.
    return present({false, QString()}, [&] { return m_service->startUpgrade(devicesList, cmdList, std::move(start)); });
}

MachineOperation *BatchCommandRunner::multiCommandAction(const QList<QList<ScanIpModel>> &devicesList,
                                                         const QStringList &cmdList) {
    return present({false, QString()}, [&] {
        return m_service->start(BatchService::Kind::Free, devicesList, cmdList, m_services.scanSettings(),
                                m_useDefaultMachineGateway);
    });
}

MachineOperation *BatchCommandRunner::present(const Shown &shown, const std::function<MachineOperation *()> &start,
                                              bool closeWhenRefused) {
    // A batch whose workers fail to start finishes inside start(), before it can be put into
    // m_shown; m_starting lets finished() still find what it should show.
    m_starting = shown;
    MachineOperation *batch = start();
    m_starting.reset();
    // A null operation is a start the service refused: nothing runs, so nothing is recorded.
    if (!batch) {
        if (closeWhenRefused && !shown.closeSheetId.isEmpty())
            m_services.ui->closeSheet(shown.closeSheetId);
        m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("指令为空"));
        return nullptr;
    }
    // A batch that already ended during start() is not recorded, otherwise its entry would never
    // be taken out of m_shown.
    if (batch->isRunning())
        m_shown.insert(batch, shown);
    return batch;
}

void BatchCommandRunner::finished(MachineOperation *batch, const MachineOperationOutcome &outcome) {
    // A batch this presenter did not start (a schedule's) shows nothing.
    const Shown shown = m_shown.contains(batch) ? m_shown.take(batch) : m_starting.value_or(Shown{false, QString()});
    // A cancelled batch gets no summary, but its sheet is still closed below.
    if (shown.summary && !outcome.cancelled)
        showSnackMessage(outcome);
    if (!shown.closeSheetId.isEmpty())
        m_services.ui->closeSheet(shown.closeSheetId);
    // The signal goes out after the screen has been updated, so listeners see the sheet already
    // closed.
    emit batchFinished(batch, outcome);
}

void BatchCommandRunner::showSnackMessage(const QStringList &successList, const QStringList &failList) {
    MachineOperationOutcome outcome;
    outcome.successList = successList;
    outcome.failList = failList;
    showSnackMessage(outcome);
}

void BatchCommandRunner::showSnackMessage(const MachineOperationOutcome &outcome) {
    // Example: 8 successes, 2 failures and none skipped give two lines, the success count and the
    // failure count, plus the "Check" action.
    UiText text(QStringLiteral("操作成功"), {{QStringLiteral("count"), QString::number(outcome.successList.size())}});
    if (!outcome.failList.isEmpty())
        text.addLine(
            UiText(QStringLiteral("操作失败"), {{QStringLiteral("count"), QString::number(outcome.failList.size())}}));
    if (!outcome.skipList.isEmpty()) {
        text.addLine(
            UiText(QStringLiteral("已跳过"), {{QStringLiteral("count"), QString::number(outcome.skipList.size())}}));
        // Each reason once: a mixed farm skips a thousand Antminer units for one reason.
        QStringList seen;
        for (const QString &ip : outcome.skipList) {
            // Reasons are looked up by address; a skipped machine without a reason adds no line.
            const UiText reason = outcome.reasons.value(ip);
            // Lines are told apart by their key only, so two reasons with one key and different
            // parameters show once.
            if (reason.isEmpty() || seen.contains(reason.key))
                continue;
            seen << reason.key;
            text.addLine(reason);
        }
    }
    const auto closed = [] { Logger::log(QStringLiteral("SnackBar关闭了, 清空successList 与 failList")); };
    // With nothing failed or skipped there is nothing to check, so no action button is offered.
    if (outcome.failList.isEmpty() && outcome.skipList.isEmpty()) {
        m_services.ui->showMessage(text, {}, {}, closed);
        return;
    }
    m_services.ui->showMessage(
        text, QStringLiteral("查看失败列表"),
        [this, failures = BatchFailures::fromOutcome(outcome)] { openFailures(failures); }, closed);
}

void BatchCommandRunner::openFailures(const QList<BatchFailure> &failures) {
    // Kept so that the failures sheet, showFailuresInTable() and exportFailures() all read the
    // list of the summary that was clicked.
    m_shownFailures = failures;
    m_services.ui->openSheet(SheetId::batchFailures);
}

void BatchCommandRunner::showFailuresInTable() {
    QStringList addresses;
    for (const BatchFailure &failure : std::as_const(m_shownFailures))
        addresses << failure.ip;
    // The sheet closes even when there is no address, so the button always leaves it.
    m_services.ui->closeSheet(SheetId::batchFailures);
    if (!addresses.isEmpty())
        showFailures(addresses);
}

void BatchCommandRunner::exportFailures() {
    // Copied before the folder picker opens, so a newer summary replacing m_shownFailures
    // meanwhile does not change what is exported.
    const QList<BatchFailure> failures = m_shownFailures;
    m_services.ui->pickFolder(QStringLiteral("导出"), [this, failures](const QString &folder) {
        // An empty folder means none was picked, and nothing is written.
        if (folder.isEmpty())
            return;
        const QString path = QDir(folder).filePath(BatchFailures::csvFileName(QDateTime::currentMSecsSinceEpoch()));
        // QSaveFile writes to a temporary file and replaces the target only at commit(), so a
        // failed export leaves no partial file.
        QSaveFile file(path);
        // The checks short-circuit, so errorString() describes the step that failed.
        if (!file.open(QIODevice::WriteOnly) || file.write(BatchFailures::toCsv(failures)) < 0 || !file.commit()) {
            Logger::log(QStringLiteral("导出失败列表失败: ") + path + QStringLiteral(" - ") + file.errorString());
            m_services.ui->alert(QStringLiteral("错误"),
                                 UiText(QStringLiteral("导出失败"),
                                        {{QStringLiteral("error"), path + QStringLiteral(": ") + file.errorString()}}));
            return;
        }
        Logger::log(QStringLiteral("导出失败列表: ") + path);
        m_services.ui->alert(QStringLiteral("导出成功"),
                             UiText(QStringLiteral("导出文件路径"), {{QStringLiteral("path"), path}}));
    });
}

void BatchCommandRunner::showFailures(const QStringList &failList) {
    // Addresses joined by "," are searched exactly; a single one keeps a trailing "," so that it is too.
    QString search = failList.join(QLatin1Char(','));
    if (failList.size() == 1)
        search += QLatin1Char(',');
    m_table->setSearchText(search);
    // Back to the first page, because the filtered result may have fewer pages than the page now
    // shown.
    m_table->setPageIndex(1);
    m_table->reload();
    m_table->clearSelection();
    // Each affected region is told separately so the view repaints table, pager, search box and
    // segment buttons.
    emit regionChanged(ViewRegion::dataTable);
    emit regionChanged(ViewRegion::dataPager);
    emit regionChanged(ViewRegion::homeSearch);
    emit regionChanged(ViewRegion::segmentButton);
}

void BatchCommandRunner::showDelayDialog() {
    Logger::log(QStringLiteral("展示过渡动画"));
    m_services.ui->openSheet(SheetId::inProgress);
}
