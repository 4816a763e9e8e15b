#include "home_view_model.h"

#include "app/logger.h"
#include "controller/hash_rate_report.h"
#include "db/machine_log_dao.h"
#include "miner/hi_constant_commands.h"
#include "port/ui_port.h"
#include "port/view_regions.h"
#include "service/place_service.h"

#include <exception>

const QList<HomeViewModel::OptionalColumn> &HomeViewModel::optionalColumns() {
    static const QList<OptionalColumn> columns{
        {QStringLiteral("DNA_FIELD"), QStringLiteral("dna"), QStringLiteral("DNA")},
        {QStringLiteral("ELAPSED_FIELD"), QStringLiteral("elapsed"), QStringLiteral("运行时长")},
        {QStringLiteral("THSAV_FIELD"), QStringLiteral("ghsavg"), QStringLiteral("一小时平均算力")},
        {QStringLiteral("TEMP_FIELD"), QStringLiteral("temp"), QStringLiteral("温度")},
        {QStringLiteral("TMAX_FIELD"), QStringLiteral("tmax"), QStringLiteral("算力板最高温度"), 80},
        {QStringLiteral("TAVG_FIELD"), QStringLiteral("tavg"), QStringLiteral("算力板平均温度"), 80},
        {QStringLiteral("FANR_FIELD"), QStringLiteral("fanr"), QStringLiteral("风扇转速"), 100},
        {QStringLiteral("FANSTATUS_FIELD"), QStringLiteral("fanstatus"), QStringLiteral("风扇状态"), 100},
        {QStringLiteral("TYPE_FIELD"), QStringLiteral("type"), QStringLiteral("类型"), 80},
        {QStringLiteral("MAXCHIPT_FIELD"), QStringLiteral("mtmax"), QStringLiteral("最大芯片温度"), 80},
        {QStringLiteral("VER_FIELD"), QStringLiteral("ver"), QStringLiteral("固件版本")},
        {QStringLiteral("SCANTIME_FIELD"), QStringLiteral("updateAt"), QStringLiteral("扫描时间"), 180},
        {QStringLiteral("PS_FIELD"), QStringLiteral("ps"), QStringLiteral("电源状态"), 160},
        {QStringLiteral("WORKMODE_FIELD"), QStringLiteral("workmode"), QStringLiteral("工作模式")},
        {QStringLiteral("BOOTBY_FIELD"), QStringLiteral("bootby"), QStringLiteral("重启原因")},
    };
    return columns;
}

HomeViewModel::HomeViewModel(MachineLogDao *machineDao, PlaceService *place, UiPort *ui, QObject *parent)
    : QObject(parent), m_machineDao(machineDao), m_place(place), m_ui(ui) {
    for (const OptionalColumn &column : optionalColumns())
        m_columnFlags.insert(column.fieldId, true);
    // The list shows the current farm only: another farm made current (in either layout) shows its machines.
    connect(m_place, &PlaceService::placesChanged, this, [this] {
        if (m_place->currentPlaceId() == m_shownPlaceId)
            return;
        clearSelection();
        readPowers();
        loadData(false, m_searchText);
    });
}

void HomeViewModel::readPowers() {
    // The report is the current farm's, as the list is: another farm made current shows its own distribution, and
    // a farm without machines none, never the chart of the farm shown before. A failed read keeps the last one.
    const QString placeId = m_place->currentPlaceId();
    try {
        m_powers = placeId.isEmpty() ? QList<double>() : m_machineDao->getPowerAscByPlace(placeId);
        m_ranges = HashRateReport::calculateRanges(m_powers);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("查询算力失败: ") + QString::fromUtf8(error.what()));
    }
}

void HomeViewModel::notify(std::initializer_list<QLatin1String> regions) {
    for (const QLatin1String &region : regions)
        emit regionChanged(region);
}

void HomeViewModel::doInit() {
    readPowers();
    loadData(false, m_searchText);
    notify({ViewRegion::machineList, ViewRegion::checkMachineList, ViewRegion::chart, ViewRegion::report});
    emit barsChanged();
}

QList<MachineLogModel> HomeViewModel::loadData(bool loadMore, const QString &searchContent) {
    const int page = loadMore ? m_pageIndex + 1 : 1;
    const QString placeId = m_place->currentPlaceId();
    QList<MachineLogModel> result;
    try {
        result = m_machineDao->getMachineLogList(placeId, page, pageSize, searchContent);
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("查询机器列表失败: ") + QString::fromUtf8(error.what()));
        return {};
    }
    m_shownPlaceId = placeId;
    if (!loadMore) {
        m_pageIndex = 1;
        m_machineList = result;
    } else if (!result.isEmpty()) {
        m_pageIndex = page; // an empty next page leaves the list on the last page that had machines
        m_machineList += result;
    }
    notify({ViewRegion::machineList, ViewRegion::chart, ViewRegion::report});
    return result;
}

void HomeViewModel::selectedMachineCard(qint64 id, bool selected) {
    if (selected && !m_selectedIds.contains(id))
        m_selectedIds.append(id);
    else if (!selected)
        m_selectedIds.removeAll(id);
    notify({ViewRegion::checkMachineList});
}

void HomeViewModel::showOrHideColumn(const QString &fieldId, bool visible) {
    if (!m_columnFlags.contains(fieldId))
        return;
    m_columnFlags[fieldId] = visible;
    notify({ViewRegion::machineList});
}

void HomeViewModel::clearSelection() {
    if (m_selectedIds.isEmpty())
        return;
    m_selectedIds.clear();
    notify({ViewRegion::checkMachineList});
}

void HomeViewModel::setListView(bool list) {
    clearSelection();
    m_isListView = list;
    m_showFilterBar = false;
    notify({ViewRegion::machineList});
    emit barsChanged();
}

void HomeViewModel::setMultiSelect(bool multi) {
    m_isMultiSelect = multi;
    if (!multi)
        clearSelection();
    notify({ViewRegion::checkMachineList});
    emit barsChanged();
}

void HomeViewModel::setShowSearchBar(bool shown) {
    m_showSearchBar = shown;
    if (!shown)
        m_searchText.clear();
    emit barsChanged();
}

void HomeViewModel::setShowFilterBar(bool shown) {
    m_showFilterBar = shown;
    emit barsChanged();
}

void HomeViewModel::submitSearch(const QString &text) {
    m_searchText = text.trimmed();
    loadData(false, m_searchText);
    emit barsChanged();
}

QString HomeViewModel::selectedIdsText() const {
    QStringList ids;
    for (qint64 id : m_selectedIds)
        ids << QString::number(id);
    return QLatin1Char('[') + ids.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void HomeViewModel::actionPressed(const QString &code) {
    QString label = code;
    for (const KeyValueModel &button : HiConstant::buttonListTxt())
        if (button.key == code)
            label = button.value.toString();
    m_ui->alert(UiText(label),
                UiText(QStringLiteral("当前已经选择的Card : @ids"), {{QStringLiteral("ids"), selectedIdsText()}}));
}

void HomeViewModel::cardMenuChosen(const QString &code, qint64 id) {
    Logger::log(QStringLiteral("卡片菜单: ") + code + QStringLiteral(", id = ") + QString::number(id));
}
