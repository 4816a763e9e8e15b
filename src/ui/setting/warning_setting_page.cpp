/*
 * The warning settings page: a header whose add button opens the trigger sheet, and a three-column
 * table of the chosen farm's visible triggers. Each load() clears the table and rebuilds one row
 * per trigger. A row holds the translated attribute name, the controller's wording of the trigger,
 * and a scaled switch beside a delete icon. Both of those controls call the trigger controller
 * with the row's trigger.
 */
#include "setting/warning_setting_page.h"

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

WarningSettingPage::WarningSettingPage(PcSettingController &controller, QWidget *parent)
    : SettingCategoryPage(parent), m_controller(controller) {
    setObjectName(QStringLiteral("warningSettingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_header = new SettingHeader(QStringLiteral("创建预警描述"), &controller, this);
    layout->addWidget(m_header);
    m_table = new SettingTable(
        {{QStringLiteral("属性"), 1}, {QStringLiteral("触发器"), 2}, {QStringLiteral("操作"), 1}}, this);
    layout->addWidget(m_table, 1);
    // The add press goes straight to the controller, which opens the trigger sheet through the
    // port.
    connect(m_header, &SettingHeader::addPressed, &m_controller.triggers(),
            &TriggerSettingController::openTriggerSheet);
}

QString WarningSettingPage::titleKey() const {
    return QStringLiteral("预警设置");
}

QString WarningSettingPage::region() const {
    return ViewRegion::warningSetting;
}

void WarningSettingPage::load() {
    m_header->load();
    // The column titles are retranslated on every load so that a language change reaches them.
    m_table->retranslate();
    m_table->clearRows();
    for (const TriggerModel &trigger : m_controller.triggers().visibleTriggers()) {
        // The stored attribute key is mapped to its text key in the attribute list, and that text
        // key is what gets translated.
        const QString attributeKey =
            HiConstant::valueOfKey(HiConstant::triggerAttributeListTxt(), trigger.attribute.value_or(QString()));
        auto *attribute = new ElidedLabel(tr_(attributeKey));
        auto *description = new ElidedLabel(m_controller.triggers().triggerDescription(trigger));
        description->setObjectName(QStringLiteral("triggerDescription"));
        // A scale of 0.7 gives a 31 by 17 switch hint.
        auto *enable = new ToggleSwitch(nullptr, 0.7);
        enable->setObjectName(QStringLiteral("enableSwitch"));
        // A trigger with no enable value shows as off.
        enable->setChecked(trigger.enable.value_or(false));
        QToolButton *remove = SettingWidgets::iconButton(QStringLiteral("delete"), QStringLiteral("error"), nullptr);
        remove->setObjectName(QStringLiteral("deleteButton"));
        m_table->addRow({attribute, description, SettingWidgets::widgetRow({enable, remove})});
        // The trigger is captured by value, so each handler acts on the model as it was at this
        // load. The switch is checkable, so clicked carries its new state; the row shows that
        // state until the next load redraws it from the controller.
        connect(enable, &ToggleSwitch::clicked, this,
                [this, trigger](bool flag) { m_controller.triggers().doEnableTrigger(trigger, flag); });
        connect(remove, &QToolButton::clicked, this,
                [this, trigger] { m_controller.triggers().doDelTrigger(trigger); });
    }
}
