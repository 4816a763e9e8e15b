/*
 * Drives the change-IP sheet. buildChangeIpDialog fills the grid m_rows from the selected machines
 * and the form from the host's default route and resolv.conf. changeIpListenStart runs a
 * MachineOperation whose workers listen on the unnumbered rows; every result key they report
 * reaches parseLedStatusResult, which numbers that row next and gives it the matching address of
 * the form's segment. changeIpSave, after confirmation, sends DNS, static-IP and reboot commands
 * through the BatchCommandRunner to each row with a target. m_isListening locks the form while
 * listening, and stopListeners cancels and releases the operation.
 */
#include "change_ip_controller.h"

#include "app/host_network_settings.h"
#include "app/logger.h"
#include "controller/batch_command_runner.h"
#include "controller/batch_items.h"
#include "controller/machine_table_state.h"
#include "engine/machine_operation.h"
#include "miner/command_vocabulary.h"
#include "miner/parse_ip_utils.h"
#include "port/ui_port.h"
#include "port/view_regions.h"

#include <QDateTime>
#include <algorithm>

namespace {

// A grid row as a worker takes it: where to ask, and what it is to become.
ScanIpModel workItem(const ChangeIpModel &row) {
    ScanIpModel item;
    item.ip = row.ip;
    item.port = BatchItems::kApiPort;
    item.targetIp = row.targetIp;
    item.mask = row.mask;
    item.gateway = row.gateway;
    // The worker gets the grid's cpuType as its cpu.
    item.cpu = row.cpuType;
    return item;
}

} // namespace

ChangeIpController::ChangeIpController(HomeServices services, MachineTableState *table, BatchCommandRunner *runner,
                                       QObject *parent)
    : QObject(parent), m_services(services), m_table(table), m_runner(runner),
      m_resolvConfPath(QString::fromLatin1(HostNetworkSettings::resolvConfPath)),
      m_routeTablePath(QString::fromLatin1(HostNetworkSettings::routeTablePath)) {}

ChangeIpController::~ChangeIpController() {
    stopListeners();
}

bool ChangeIpController::isFormValid() const {
    return m_form.isValid(m_useDefaultMachineGateway);
}

int ChangeIpController::listenerCount() const {
    return m_listen ? m_listen->workerCount() : 0;
}

void ChangeIpController::setUseDefaultMachineGateway(bool flag) {
    // While listening the form is locked, so the flag keeps its value.
    if (m_isListening)
        return;
    m_useDefaultMachineGateway = flag;
    emit regionChanged(ViewRegion::changeIpInputs);
}

QList<ChangeIpModel> ChangeIpController::rowsFromSelection() const {
    QList<ChangeIpModel> rows;
    // Rows keep selection order; a machine without an address gets no row.
    for (const MachineLogModel &machine : m_table->selectedMachines()) {
        if (!machine.ip || machine.ip->isEmpty())
            continue;
        ChangeIpModel row;
        row.ip = *machine.ip;
        row.cpuType = machine.cpu.value_or(QString());
        row.mask = machine.mask.value_or(QString());
        row.gateway = machine.gateway.value_or(QString());
        rows << row;
    }
    return rows;
}

void ChangeIpController::buildChangeIpDialog() {
    m_rows = rowsFromSelection();
    fetchIPSettings();
}

void ChangeIpController::fetchIPSettings() {
    const std::optional<HostNetworkSettings::DefaultRoute> route =
        HostNetworkSettings::readDefaultRoute(m_routeTablePath);
    // Without a default route, netmaskOf gets an empty interface name and the gateway stays empty.
    m_form.mask = HostNetworkSettings::netmaskOf(route ? route->interfaceName : QString());
    m_form.gateway = route ? route->gateway : QString();
    fetchDNS();
}

void ChangeIpController::fetchDNS() {
    const HostNetworkSettings::DnsLookup lookup = HostNetworkSettings::readDnsServers(m_resolvConfPath);
    if (!lookup.fileExists) {
        Logger::log(QStringLiteral("/etc/resolv.conf 文件不存在。"));
    } else if (!lookup.error.isEmpty()) {
        Logger::log(QStringLiteral("从 /etc/resolv.conf 检索 DNS 时出错: ") + lookup.error);
    } else if (lookup.servers.isEmpty()) {
        Logger::log(QStringLiteral("在 /etc/resolv.conf 中未找到 DNS 服务器。"));
    } else {
        m_form.dns1 = lookup.servers.first();
        // With one server found, DNS 2 repeats DNS 1.
        m_form.dns2 = lookup.servers.value(1, m_form.dns1);
        Logger::log(QStringLiteral("DNS 1: ") + m_form.dns1);
        Logger::log(QStringLiteral("DNS 2: ") + m_form.dns2);
    }
    // The inputs repaint even when nothing was found, so the view shows the form as it now is.
    emit regionChanged(ViewRegion::changeIpInputs);
}

void ChangeIpController::changeIpListenStart() {
    if (m_isListening || !isFormValid())
        return;
    QList<ScanIpModel> items;
    for (const ChangeIpModel &row : std::as_const(m_rows)) {
        // A row already numbered is not listened for again.
        if (row.order)
            continue;
        items << workItem(row);
    }
    if (items.isEmpty()) {
        // Every machine has its number: no listener would run, and the form would stay locked.
        Logger::log(QStringLiteral("更换IP监听 - 所有机器都已编号, 不再监听"));
        return;
    }
    m_isListening = true;
    Logger::log(QStringLiteral("更换IP监听开始, 将Dialog的表单改为[不可]编辑状态"));
    notifyAll();
    // At least one shard and no more than the grid's rows: 3 rows with a worker count of 8 give 3
    // shards, and a worker count of 0 gives 1.
    const int shards = qMin(int(m_rows.size()), qMax(1, m_services.scanSettings().threadCount));
    Logger::log(QStringLiteral("准备启动多线程去获取灯光信息 - 需要拆分为 %1 个分片").arg(shards));
    multiWhilePingAction(MachineOperation::split(items, shards));
}

void ChangeIpController::multiWhilePingAction(const QList<QList<ScanIpModel>> &shards) {
    // Only one listener exists at a time; a previous one is cancelled first.
    stopListeners();
    m_listen = new MachineOperation(this);
    connect(m_listen, &MachineOperation::resultsArrived, this, [this](int, const QList<MachineResult> &results) {
        for (const MachineResult &result : results)
            parseLedStatusResult(result.key);
    });
    connect(m_listen, &MachineOperation::specificArrived, this, [](const QVariant &name) {
        Logger::log(QStringLiteral("收到 循环指令线程的sendPort: ") + name.toString());
    });
    connect(m_listen, &MachineOperation::finished, this, &ChangeIpController::onListenFinished);
    // The start settings are copied into the worker lambda by value, so the workers never read the
    // member.
    const LedListenStart start = m_listenStart;
    if (!m_listen->start(shards, [start](const QList<ScanIpModel> &shard, const WorkerContext &context) {
            LedListener::isolateWhilePing(shard, start, context);
        })) {
        m_services.ui->alert(QStringLiteral("错误"), QStringLiteral("指令线程启动失败"));
    }
}

void ChangeIpController::onListenFinished(const MachineOperationOutcome &outcome) {
    if (outcome.cancelled)
        return; // Stop, Save or closing the sheet ended it and did what follows
    Logger::log(QStringLiteral("计算完毕 整体结束, 已经kill所有线程. 耗时: [%1]").arg(outcome.elapsedMs));
    changeIpListenOver();
}

void ChangeIpController::parseLedStatusResult(const QString &ip) {
    QStringList range;
    // The range is rebuilt for each reported machine; a segment that does not parse is logged and
    // leaves it empty, so the machine gets an empty target.
    try {
        for (const ScanIpModel &address : ParseIpUtils::parseIpSegment(m_form.segment))
            range << address.ip.value_or(QString());
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("更换IP 网段解析失败: ") + QString::fromUtf8(error.what()));
    }
    Logger::log(QStringLiteral("找到亮灯的IP: ") + ip);
    // The next number is one above the highest given so far, so lit machines are numbered 1, 2, 3
    // in the order they were reported.
    int maxOrder = 0;
    for (const ChangeIpModel &row : std::as_const(m_rows))
        maxOrder = qMax(maxOrder, row.order.value_or(0));
    Logger::log(QStringLiteral("Change IP Parse LED Status - 当前最大Order: %1").arg(maxOrder));
    for (ChangeIpModel &row : m_rows) {
        if (row.ip != ip)
            continue;
        row.order = maxOrder + 1;
        row.led = QStringLiteral("on");
        // A range shorter than the lit machines leaves the later ones without a target: Save skips them.
        row.targetIp = range.value(maxOrder);
        Logger::log(QStringLiteral("Change IP Parse LED Status - Element IP: ") + row.ip);
        Logger::log(QStringLiteral("Change IP Parse LED Status - Element Order: %1").arg(*row.order));
    }
    // Numbered rows move to the top in number order; unnumbered rows keep their order, since the
    // sort is stable.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const ChangeIpModel &a, const ChangeIpModel &b) {
        if (a.order && b.order)
            return *a.order < *b.order;
        return a.order.has_value() && !b.order.has_value();
    });
    emit regionChanged(ViewRegion::changeIpGrid);
}

void ChangeIpController::changeIpListenStop() {
    m_isListening = false;
    m_rows = rowsFromSelection(); // every number, LED state and target goes
    stopListeners();
    Logger::log(QStringLiteral("更换IP监听结束, 将Dialog的表单改为[可]编辑状态"));
    notifyAll();
}

void ChangeIpController::changeIpListenOver() {
    // Unlike Stop, the grid keeps its numbers and targets when the listener ends on its own.
    m_isListening = false;
    stopListeners();
    emit regionChanged(ViewRegion::changeIpInputs);
    emit regionChanged(ViewRegion::changeIpButtons);
}

void ChangeIpController::changeIpSave() {
    if (!isFormValid())
        return;
    m_services.ui->confirm(QStringLiteral("提示"), QStringLiteral("修改后机器会自动进行重启"), true, [this](bool ok) {
        if (!ok)
            return;
        QList<ScanIpModel> items;
        for (const ChangeIpModel &row : std::as_const(m_rows)) {
            // Rows without a target are not sent.
            if (row.targetIp.value_or(QString()).isEmpty())
                continue;
            items << workItem(row);
        }
        // With several rows and no target at all, nothing is sent.
        if (items.isEmpty() && m_rows.size() > 1) {
            m_services.ui->alert(QStringLiteral("提示"), QStringLiteral("无IP数据"));
            return;
        }
        // A single selected machine with no target takes the whole segment text as its target when
        // segmentType returns 1, after a second confirmation.
        if (items.isEmpty() && m_rows.size() == 1 && ParseIpUtils::segmentType(m_form.segment) == 1) {
            ChangeIpModel &row = m_rows.first();
            row.targetIp = m_form.segment;
            ScanIpModel item;
            item.ip = row.ip;
            item.port = BatchItems::kApiPort;
            item.targetIp = row.targetIp;
            item.mask = row.mask;
            item.gateway = row.gateway;
            item.cpu = row.cpuType;
            emit regionChanged(ViewRegion::changeIpGrid);
            m_services.ui->confirm(QStringLiteral("注意"), QStringLiteral("仅仅改这一条数据吗?"), false,
                                   [this, item](bool single) {
                                       if (!single) {
                                           Logger::log(QStringLiteral("选择取消, 整体结束. "));
                                           return;
                                       }
                                       // Only this one item is sent.
                                       saveItems({item});
                                   });
            return;
        }
        saveItems(items);
    });
}

void ChangeIpController::saveItems(const QList<ScanIpModel> &items) {
    Logger::log(QStringLiteral("更换IP 保存日志:"));
    for (const ScanIpModel &item : items)
        Logger::log(QStringLiteral("要保存的数据 old IP: ") + item.ip.value_or(QString()) +
                    QStringLiteral(" -> target IP: ") + item.targetIp.value_or(QString()));
    Logger::log(QStringLiteral("掩码: ") + m_form.mask);
    Logger::log(QStringLiteral("网关: ") + m_form.gateway);
    Logger::log(QStringLiteral("dns1: ") + m_form.dns1);
    Logger::log(QStringLiteral("dns2: ") + m_form.dns2);

    // Listening ends; the grid keeps its numbering.
    stopListeners();
    m_isListening = false;
    emit regionChanged(ViewRegion::changeIpButtons);

    QStringList commands;
    try {
        // staticIp gets the literal "[%ip%]" where an address would go, the same text for every
        // machine.
        commands = {CommandVocabulary::dns(m_form.dns1, m_form.dns2),
                    CommandVocabulary::staticIp("[%ip%]", m_form.mask, m_form.gateway), QString(MinerCommand::reboot)};
    } catch (const std::invalid_argument &error) {
        // Only a field left unchecked (manual settings off) can get here; nothing is sent.
        Logger::log(QStringLiteral("更换IP 参数错误: ") + QString::fromUtf8(error.what()));
        m_services.ui->alert(QStringLiteral("错误"), QString::fromUtf8(error.what()));
        return;
    }
    // At most one shard per item and at least one per worker-count rule, as for the listener.
    const int shards = qMin(int(items.size()), qMax(1, m_services.scanSettings().threadCount));
    Logger::log(QStringLiteral("更换IP - 需要拆分为 %1 个分片").arg(shards));
    // The batch takes the manual-settings flag as it is now, before the form is reset below.
    m_runner->setUseDefaultMachineGateway(m_useDefaultMachineGateway);
    m_runner->multiChangePoolAction(MachineOperation::split(items, shards), commands, SheetId::changeIp);
    m_runner->setUseDefaultMachineGateway(false);

    // The flag and segment reset after the batch starts, ready for the next use of the sheet.
    m_useDefaultMachineGateway = false;
    m_form.segment.clear();
    emit regionChanged(ViewRegion::changeIpInputs);
}

void ChangeIpController::stopListeners() {
    if (!m_listen)
        return;
    // m_listen is cleared before cancelling, so anything reached from the cancellation sees no
    // listener.
    MachineOperation *listen = std::exchange(m_listen, nullptr);
    listen->cancel(); // the workers stop within a poll slice; their finished() is a cancelled one
    // deleteLater rather than delete, because this can run from the operation's own finished
    // signal through onListenFinished and changeIpListenOver.
    listen->deleteLater();
}

void ChangeIpController::reset() {
    // Cancels any listener before the grid and form it works on are cleared.
    stopListeners();
    m_isListening = false;
    m_rows.clear();
    m_form.clear();
    m_useDefaultMachineGateway = false;
}

// All three change-IP regions repaint, since listening state changes the inputs, the buttons and
// the grid.
void ChangeIpController::notifyAll() {
    emit regionChanged(ViewRegion::changeIpInputs);
    emit regionChanged(ViewRegion::changeIpButtons);
    emit regionChanged(ViewRegion::changeIpGrid);
}
