#include "scan_coordinator.h"

#include "app/logger.h"
#include "controller/machine_table_state.h"
#include "controller/ui_port.h"
#include "db/db_error.h"
#include "db/machine_log_dao.h"
#include "db/scan_ip_dao.h"
#include "engine/alert_evaluator.h"
#include "engine/scan_ingestion.h"
#include "engine/scan_list_utils.h"
#include "engine/scan_workers.h"
#include "service/place_service.h"

#include <QDateTime>

ScanCoordinator::ScanCoordinator(Services services, MachineTableState *table, QObject *parent)
    : QObject(parent), m_services(services), m_table(table) {
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(reloadIntervalMs);
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] {
        if (m_reloadPending)
            reloadFirstPage();
    });
}

ScanCoordinator::~ScanCoordinator() {
    cancel();
}

double ScanCoordinator::progress() const {
    if (m_scanTotal <= 0 || m_scanDone <= 0)
        return 0.0;
    return qMin(1.0, double(m_scanDone) / double(2 * m_scanTotal));
}

void ScanCoordinator::reScan() {
    if (m_isScanning) {
        Logger::log(QStringLiteral("扫描正在进行中, 忽略本次扫描请求"));
        return;
    }
    setScanning(true);
    m_table->setSearchText(QString());
    m_table->clearSelection();
    emit regionChanged(QStringLiteral("home_search"));
    emit regionChanged(QStringLiteral("segment_button"));

    const QStringList segments = m_services.place->currentEnableSegment();
    if (segments.isEmpty()) {
        m_services.ui->alert(QStringLiteral("注意"), QStringLiteral("无IP Segment数据"));
        setScanning(false);
        return;
    }

    QList<ScanIpModel> addresses;
    try {
        addresses = m_services.scanIpDao->getScanIpList(segments, m_services.place->currentPlaceId());
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("读取扫描IP失败: ") + QString::fromUtf8(error.what()));
    }
    if (addresses.isEmpty()) {
        m_services.ui->alert(QStringLiteral("无IP数据"), QString());
        setScanning(false);
        return;
    }
    Logger::log(QStringLiteral("共计查询到了%1条IP数据").arg(addresses.size()));
    addresses = HiUtils::removeDuplicates(addresses);
    Logger::log(QStringLiteral("去重之后, 共计查询到了%1条IP数据").arg(addresses.size()));

    // Workers and addresses are known before anything is emptied: a scan that cannot run keeps the table.
    const int shardsWanted = qMin(int(addresses.size()), qMax(1, PlaceService::threadCount()));
    Logger::log(QStringLiteral("自动扫描需要拆分为 %1 个分片（线程）").arg(shardsWanted));
    const auto shards = HiUtils::splitList(addresses, shardsWanted);
    Logger::log(QStringLiteral("主线数据已经生成完毕"));

    if (!store(QStringLiteral("清空机器数据失败: "), [this] { m_services.machineDao->cleanMachineLog(); }))
        return;
    m_scanTotal = int(addresses.size());
    m_scanDone = 0;
    m_failure.clear();
    m_table->setPageIndex(1);
    m_table->reload();
    m_table->clearSelection();
    m_table->countRecords();
    emit regionChanged(QStringLiteral("data_table"));
    emit regionChanged(QStringLiteral("data_pager"));

    startPass(shards, MinerFamily::Tessel);
    startPass(shards, MinerFamily::Antminer);
    emit regionChanged(QStringLiteral("scan_progress_indicator"));
    Logger::log(QStringLiteral("主线程已经执行完毕"));
}

void ScanCoordinator::cancel() {
    for (auto &pass : m_passes)
        pass->terminate();
    m_passes.clear(); // joins the workers; each returns within a poll slice
    if (m_isScanning) {
        m_scanDone = 0;
        m_scanTotal = 0;
        setScanning(false);
    }
}

void ScanCoordinator::startPass(const QList<QList<ScanIpModel>> &shards, MinerFamily family) {
    auto pass = std::make_unique<WorkerPass>();
    WorkerPass *raw = pass.get();
    connect(raw, &WorkerPass::block, this,
            [this, family](const QStringList &entries) { handleBlock(entries, family); });
    connect(raw, &WorkerPass::finished, this, [this, raw] { passFinished(raw); });

    QList<WorkerPass::Routine> routines;
    const int timeoutMs = m_timeoutMs;
    for (const QList<ScanIpModel> &shard : shards) {
        if (family == MinerFamily::Tessel)
            routines <<
                [shard, timeoutMs](const WorkerContext &ctx) { ScanWorkers::isolatePing(shard, ctx, timeoutMs); };
        else
            routines << [shard, timeoutMs](const WorkerContext &ctx) {
                ScanWorkers::isolatePingAntminer(shard, ctx, timeoutMs);
            };
    }
    m_passes.push_back(std::move(pass));
    if (!raw->start(routines)) {
        Logger::log(QStringLiteral("扫描线程启动失败"));
        m_services.ui->alert(QStringLiteral("注意"), QStringLiteral("扫描线程启动失败"));
        cancel();
    }
}

void ScanCoordinator::handleBlock(const QStringList &entries, MinerFamily family) {
    if (entries.isEmpty() || !m_isScanning || !m_failure.isEmpty())
        return;
    m_scanDone += int(entries.size());
    const AlertEvaluator alerts(m_services.place->currPlaceEnableTriggerList(), m_services.place->poolList());
    const ScanIngestion::Context context{m_services.place->currentPlaceId(), &alerts};
    const QList<MachineLogModel> records = family == MinerFamily::Tessel
                                               ? ScanIngestion::tesselRecords(entries, context)
                                               : ScanIngestion::antminerRecords(entries, context);
    emit regionChanged(QStringLiteral("scan_progress_indicator"));
    if (records.isEmpty())
        return;
    Logger::log(QStringLiteral("准备解析并入库 %1").arg(records.size()));
    if (store(QStringLiteral("准备入库的日志数据解析失败 - "),
              [this, &records] { m_services.machineDao->saveBatchMachineLog(records); }))
        reloadFirstPage();
}

void ScanCoordinator::passFinished(WorkerPass *pass) {
    pass->terminate();
    if (!m_isScanning)
        return; // a pass of a scan that has already ended as failed
    const qint64 elapsedMs = QDateTime::currentMSecsSinceEpoch() - pass->startedAtMs();
    // The scan is over only when both passes are: until then results are still arriving.
    const bool anyRunning = std::any_of(m_passes.begin(), m_passes.end(), [](const auto &p) { return p->isRunning(); });
    if (anyRunning) {
        if (m_reloadPending)
            reloadNow();
        m_table->countRecords();
    } else {
        finish(m_failure); // reloads and counts
    }
    Logger::log(QStringLiteral("计算完毕 整体结束, 已经kill所有线程. 耗时: [%1],共扫描到机器数:[%2]")
                    .arg(elapsedMs)
                    .arg(m_table->totalCount()));
}

bool ScanCoordinator::store(const QString &failureLog, const std::function<void()> &work) {
    try {
        work();
        return true;
    } catch (const DbError &error) {
        Logger::log(failureLog + error.message());
        failStore(error.reason());
    } catch (const std::exception &error) {
        Logger::log(failureLog + QString::fromUtf8(error.what()));
        failStore(QString::fromUtf8(error.what()));
    }
    return false;
}

void ScanCoordinator::failStore(const QString &error) {
    // A disk that cannot store one block will not store the next: stop asking the miners.
    m_failure = error;
    for (auto &pass : m_passes)
        pass->terminate();
    m_services.ui->alert(QStringLiteral("注意"), UiText(QStringLiteral("机器数据保存失败"), {{"error", error}}));
    finish(error);
}

void ScanCoordinator::finish(const QString &error) {
    if (!m_isScanning)
        return;
    // Threads end by themselves right after their done message; release them outside this signal.
    auto ended = std::make_shared<std::vector<std::unique_ptr<WorkerPass>>>(std::move(m_passes));
    m_passes.clear();
    QMetaObject::invokeMethod(
        this, [ended] { ended->clear(); }, Qt::QueuedConnection);
    if (m_reloadPending)
        reloadNow();
    m_table->countRecords(); // what is stored now, whatever the passes found
    const int total = m_table->totalCount();
    emit regionChanged(QStringLiteral("data_table"));
    emit regionChanged(QStringLiteral("data_pager"));
    m_scanDone = 0;
    m_scanTotal = 0;
    setScanning(false);
    emit regionChanged(QStringLiteral("scan_progress_indicator"));
    emit scanFinished(total, error);
}

void ScanCoordinator::reloadFirstPage() {
    if (m_reloadTimer.isActive()) {
        m_reloadPending = true;
        return;
    }
    reloadNow();
    m_reloadTimer.start();
}

void ScanCoordinator::reloadNow() {
    m_reloadPending = false;
    m_table->setPageIndex(1);
    m_table->reload();
    emit regionChanged(QStringLiteral("data_table"));
    emit regionChanged(QStringLiteral("data_pager"));
}

void ScanCoordinator::setScanning(bool scanning) {
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    emit scanningChanged(scanning);
    emit regionChanged(QStringLiteral("segment_button"));
}
