/*
 * Drives the narrow layout's home page. It pages the current farm's machines through a
 * MachineTableState, and keeps the view toggles, the search text and the column flags. It
 * announces every change by emitting regionChanged for each region and barsChanged for the bars.
 * Data comes in through loadData. The farm-change handler, the scan reload timer and submitSearch
 * call it with the stored search text. doInit refreshes the report controller before loading, so
 * the chart and report regions read fresh hash-rate data. The selection lives in the table state,
 * and the action buttons only display it.
 */
#include "home_view_model.h"

#include "app/logger.h"
#include "controller/pc_home_controller.h"
#include "controller/pc_report_controller.h"
#include "engine/scan_coordinator.h"
#include "miner/hi_constant_commands.h"
#include "port/ui_port.h"
#include "port/view_regions.h"
#include "service/place_service.h"

// Built once, on the first call. Entries given no fourth value keep minimumWidth 0: for example
// ELAPSED_FIELD sizes to its content, while SCANTIME_FIELD is at least 180.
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

HomeViewModel::HomeViewModel(const HomeServices &services, PcHomeController &home, PcReportController &report,
                             QObject *parent)
    : QObject(parent), m_services(services), m_report(report),
      m_pages(services.machineDao, [place = services.place] { return place ? place->currentPlaceId() : QString(); }) {
    // Every optional column starts shown. showOrHideColumn only ever changes the keys inserted
    // here.
    for (const OptionalColumn &column : optionalColumns())
        m_columnFlags.insert(column.fieldId, true);
    // The list shows the current farm only: another farm made current (in either layout) shows its machines. The
    // report controller follows the farm itself.
    if (m_services.place)
        connect(m_services.place, &PlaceService::currentPlaceChanged, this, [this](const QString &placeId) {
            // A change signalled for the farm already listed is ignored, so the selection and the
            // loaded pages survive it.
            if (placeId == m_shownPlaceId)
                return;
            // The selection is cleared before the reload, because the selected ids belong to the
            // previous farm's list.
            clearSelection();
            loadData(false, m_searchText);
        });
    // The scan of either layout: the list empties with the store, fills while records are stored, and the report
    // is read again once the scan has ended.
    m_scanReload.setSingleShot(true);
    // Single shot at 250 ms. The first recordsStored starts it, and reloadWhileScanning ignores
    // the ones that arrive while it is pending, so a burst of stored records gives one reload per
    // interval.
    m_scanReload.setInterval(reloadIntervalMs);
    connect(&m_scanReload, &QTimer::timeout, this, [this] { loadData(false, m_searchText); });
    connect(&home.scanner(), &ScanCoordinator::tableEmptied, this, &HomeViewModel::doInit);
    connect(&home.scanner(), &ScanCoordinator::recordsStored, this, &HomeViewModel::reloadWhileScanning);
    // A pending reload is dropped, because doInit reloads page 1 itself and also rereads the
    // report.
    connect(&home.scanner(), &ScanCoordinator::scanFinished, this, [this] {
        m_scanReload.stop();
        doInit();
    });
}

const QList<double> &HomeViewModel::powers() const {
    return m_report.powers();
}

const QList<double> &HomeViewModel::ranges() const {
    return m_report.report().ranges;
}

void HomeViewModel::reloadWhileScanning() {
    // The timer only starts when it is idle. Restarting it on each batch would keep pushing the
    // reload back for as long as records keep arriving.
    if (!m_scanReload.isActive())
        m_scanReload.start();
}

void HomeViewModel::notify(std::initializer_list<QLatin1String> regions) {
    for (const QLatin1String &region : regions)
        emit regionChanged(region);
}

void HomeViewModel::doInit() {
    // The report is the current farm's, as the list is; a failed read keeps the last one.
    m_report.refresh();
    loadData(false, m_searchText);
    // loadData already notified three of these regions. They are repeated here together with
    // checkMachineList, which loadData never notifies.
    notify({ViewRegion::machineList, ViewRegion::checkMachineList, ViewRegion::chart, ViewRegion::report});
    emit barsChanged();
}

QList<MachineLogModel> HomeViewModel::loadData(bool loadMore, const QString &searchContent) {
    // With loadMore and pageIndex 3, page 4 is requested; without loadMore it is always page 1.
    const int page = loadMore ? m_pages.pageIndex() + 1 : 1;
    // Taken before the query, so m_shownPlaceId records the farm the query was made for.
    const QString placeId = m_services.place->currentPlaceId();
    // On a failed read, the list, the page index and m_shownPlaceId all stay as they were.
    if (!m_pages.loadPage(page, pageSize, searchContent))
        return {};
    const QList<MachineLogModel> result = m_pages.rows();
    m_shownPlaceId = placeId;
    // A reload replaces the list and resets the index to 1. Loading more advances the index only
    // when rows came back: at page 2 with an empty page 3, the next loadNextPage asks for page 3
    // again.
    if (!loadMore) {
        m_pages.setPageIndex(1);
        m_machineList = result;
    } else if (!result.isEmpty()) {
        m_pages.setPageIndex(page); // an empty next page leaves the list on the last page that had machines
        m_machineList += result;
    }
    // checkMachineList is not included, since loading pages does not change the selection.
    notify({ViewRegion::machineList, ViewRegion::chart, ViewRegion::report});
    return result;
}

void HomeViewModel::selectedMachineCard(qint64 id, bool selected) {
    // Deselecting needs only the id. Selecting looks the id up in the loaded pages, so an id that
    // is not loaded selects nothing.
    if (!selected) {
        m_pages.deselect({id});
    } else {
        for (const MachineLogModel &record : std::as_const(m_machineList))
            if (record.id == id)
                m_pages.select({record});
    }
    notify({ViewRegion::checkMachineList});
}

void HomeViewModel::showOrHideColumn(const QString &fieldId, bool visible) {
    // Unknown field ids are ignored, so isColumnVisible keeps returning its default of true for
    // them.
    if (!m_columnFlags.contains(fieldId))
        return;
    m_columnFlags[fieldId] = visible;
    notify({ViewRegion::machineList});
}

void HomeViewModel::clearSelection() {
    // Returns early to avoid a redraw of the selection region when nothing is selected.
    if (m_pages.selectedIds().isEmpty())
        return;
    m_pages.clearSelection();
    notify({ViewRegion::checkMachineList});
}

void HomeViewModel::setListView(bool list) {
    clearSelection();
    m_isListView = list;
    // Switching between cards and list always closes the filter bar.
    m_showFilterBar = false;
    notify({ViewRegion::machineList});
    emit barsChanged();
}

void HomeViewModel::setMultiSelect(bool multi) {
    m_isMultiSelect = multi;
    // Only turning multi-select off clears the selection; turning it on keeps it.
    if (!multi)
        clearSelection();
    notify({ViewRegion::checkMachineList});
    emit barsChanged();
}

void HomeViewModel::setShowSearchBar(bool shown) {
    m_showSearchBar = shown;
    // The list is not reloaded, so it keeps the rows of the last search until something loads
    // again.
    if (!shown)
        m_searchText.clear();
    emit barsChanged();
}

void HomeViewModel::setShowFilterBar(bool shown) {
    m_showFilterBar = shown;
    emit barsChanged();
}

void HomeViewModel::submitSearch(const QString &text) {
    // Trimmed first, so "  S19 " searches for "S19".
    m_searchText = text.trimmed();
    loadData(false, m_searchText);
    emit barsChanged();
}

QString HomeViewModel::selectedIdsText() const {
    QStringList ids;
    for (qint64 id : m_pages.selectedIds())
        ids << QString::number(id);
    // The ids 3 and 7 give "[3, 7]"; an empty selection gives "[]".
    return QLatin1Char('[') + ids.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void HomeViewModel::actionPressed(const QString &code) {
    QString label = code;
    // The last button whose key matches gives the label. A code with no matching button is shown
    // as the code itself.
    for (const KeyValueModel &button : HiConstant::buttonListTxt())
        if (button.key == code)
            label = button.value.toString();
    // The @ids placeholder is filled with selectedIdsText.
    m_services.ui->alert(UiText(label), UiText(QStringLiteral("当前已经选择的Card : @ids"),
                                               {{QStringLiteral("ids"), selectedIdsText()}}));
}

void HomeViewModel::cardMenuChosen(const QString &code, qint64 id) {
    Logger::log(QStringLiteral("卡片菜单: ") + code + QStringLiteral(", id = ") + QString::number(id));
}
