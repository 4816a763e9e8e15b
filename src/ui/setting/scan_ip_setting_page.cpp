/*
 * Builds the scan IP page: a header that gets the controller and so shows the farm drop-down, with
 * an add button that opens the segment sheet, above a segment, description and actions table. Each
 * load() rebuilds the rows from the controller's visible segments. Each row has an enable switch
 * and a delete icon, and both report back by segment text.
 */
#include "setting/scan_ip_setting_page.h"

#include "controller/pc_setting_controller.h"
#include "port/view_regions.h"
#include "setting/setting_header.h"
#include "setting/setting_table.h"
#include "setting/setting_widgets.h"
#include "setting/toggle_switch.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Scale given to every row's ToggleSwitch; the schedule page passes the same 0.7 as a literal.
constexpr qreal kSwitchScale = 0.7;

} // namespace

ScanIpSettingPage::ScanIpSettingPage(PcSettingController &controller, QWidget *parent)
    : SettingCategoryPage(parent), m_controller(controller) {
    setObjectName(QStringLiteral("scanIpSettingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_header = new SettingHeader(QStringLiteral("创建网段描述"), &controller, this);
    layout->addWidget(m_header);
    m_table =
        new SettingTable({{QStringLiteral("网段"), 1}, {QStringLiteral("描述"), 2}, {QStringLiteral("操作"), 1}}, this);
    layout->addWidget(m_table, 1);
    connect(m_header, &SettingHeader::addPressed, &m_controller.farms(), &FarmSettingController::openSegmentSheet);
}

QString ScanIpSettingPage::titleKey() const {
    return QStringLiteral("扫描IP设置");
}

QString ScanIpSettingPage::region() const {
    return ViewRegion::scanIpSetting;
}

void ScanIpSettingPage::load() {
    m_header->load();
    m_table->retranslate();
    m_table->clearRows();
    for (const Segment &segment : m_controller.farms().visibleSegments()) {
        // The range is a plain label with mouse selection and a tooltip carrying the full text,
        // while the description uses an ElidedLabel.
        QLabel *range = SettingWidgets::plainLabel(segment.segment, nullptr);
        range->setObjectName(QStringLiteral("segmentText"));
        range->setTextInteractionFlags(Qt::TextSelectableByMouse); // the operator copies ranges from here
        range->setToolTip(segment.segment);
        auto *description = new ElidedLabel(segment.desc.value_or(QString()));
        auto *enable = new ToggleSwitch(nullptr, kSwitchScale);
        enable->setObjectName(QStringLiteral("enableSwitch"));
        // A segment with no enable value shows as off.
        enable->setChecked(segment.enable.value_or(false));
        QToolButton *remove = SettingWidgets::iconButton(QStringLiteral("delete"), QStringLiteral("error"), nullptr);
        remove->setObjectName(QStringLiteral("deleteButton"));
        m_table->addRow({range, description, SettingWidgets::widgetRow({enable, remove})});
        const QString text = segment.segment;
        // Both actions name the segment by its text, copied into the lambdas; enableSegment also
        // receives the switch's new state from clicked.
        connect(enable, &ToggleSwitch::clicked, this,
                [this, text](bool flag) { m_controller.farms().enableSegment(text, flag); });
        connect(remove, &QToolButton::clicked, this, [this, text] { m_controller.farms().doDelSegment(text); });
    }
}
