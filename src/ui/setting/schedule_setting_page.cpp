/*
 * Builds the schedule page: a header with the farm drop-down and an add button that opens the
 * schedule sheet, above a five-column table. Each load() rebuilds the rows from the controller's
 * visible schedules. It translates the action through its key in the schedule action list and
 * translates each repeat key. Every row gets an enable switch and a delete icon.
 */
#include "setting/schedule_setting_page.h"

#include "app/hi_constant.h"
#include "controller/pc_setting_controller.h"
#include "port/view_regions.h"
#include "setting/setting_header.h"
#include "setting/setting_table.h"
#include "setting/setting_widgets.h"
#include "setting/toggle_switch.h"
#include "ui_text.h"

#include <QToolButton>
#include <QVBoxLayout>

ScheduleSettingPage::ScheduleSettingPage(PcSettingController &controller, QWidget *parent)
    : SettingCategoryPage(parent), m_controller(controller) {
    setObjectName(QStringLiteral("scheduleSettingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_header = new SettingHeader(QStringLiteral("创建调度描述"), &controller, this);
    layout->addWidget(m_header);
    m_table = new SettingTable({{QStringLiteral("动作"), 1},
                                {QStringLiteral("时间"), 1},
                                {QStringLiteral("数量"), 1},
                                {QStringLiteral("重复"), 2},
                                {QStringLiteral("操作"), 1}},
                               this);
    layout->addWidget(m_table, 1);
    connect(m_header, &SettingHeader::addPressed, &m_controller.schedules(),
            &ScheduleSettingController::openScheduleSheet);
}

QString ScheduleSettingPage::titleKey() const {
    return QStringLiteral("调度设置");
}

QString ScheduleSettingPage::region() const {
    return ViewRegion::scheduleSetting;
}

void ScheduleSettingPage::load() {
    m_header->load();
    m_table->retranslate();
    m_table->clearRows();
    for (const ScheduleModel &schedule : m_controller.schedules().visibleSchedules()) {
        const QString actionKey =
            HiConstant::valueOfKey(HiConstant::scheduleActionListTxt(), schedule.action.value_or(QString()));
        // Each repeat key is translated, then all are joined with ", "; two keys translating to
        // Mon and Tue show as "Mon, Tue".
        QStringList repeat;
        for (const QString &key : ScheduleSettingController::repeatKeys(schedule))
            repeat << tr_(key);
        auto *repeatLabel = new ElidedLabel(repeat.join(QStringLiteral(", ")));
        repeatLabel->setObjectName(QStringLiteral("repeatText"));
        // The same 0.7 scale as the switches on the scan IP page.
        auto *enable = new ToggleSwitch(nullptr, 0.7);
        enable->setObjectName(QStringLiteral("enableSwitch"));
        // A schedule with no enable value shows as off.
        enable->setChecked(schedule.enable.value_or(false));
        QToolButton *remove = SettingWidgets::iconButton(QStringLiteral("delete"), QStringLiteral("error"), nullptr);
        remove->setObjectName(QStringLiteral("deleteButton"));
        m_table->addRow({new ElidedLabel(tr_(actionKey)), new ElidedLabel(schedule.time.value_or(QString())),
                         new ElidedLabel(schedule.count ? QString::number(*schedule.count) : QString()), repeatLabel,
                         SettingWidgets::widgetRow({enable, remove})});
        connect(enable, &ToggleSwitch::clicked, this,
                [this, schedule](bool flag) { m_controller.schedules().doEnableSchedule(schedule, flag); });
        connect(remove, &QToolButton::clicked, this,
                [this, schedule] { m_controller.schedules().doDelSchedule(schedule); });
    }
}
