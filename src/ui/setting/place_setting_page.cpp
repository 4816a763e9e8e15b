/*
 * Builds the farm list page: a header whose add button opens the controller's place sheet, above a
 * name, description and actions table. Each load() rebuilds all rows and checks the one whose id
 * equals the controller's current place id.
 */
#include "setting/place_setting_page.h"

#include "controller/pc_setting_controller.h"
#include "port/view_regions.h"
#include "setting/setting_header.h"
#include "setting/setting_table.h"
#include "setting/setting_widgets.h"
#include "setting/toggle_switch.h"
#include "ui_text.h"

#include <QToolButton>
#include <QVBoxLayout>

PlaceSettingPage::PlaceSettingPage(PcSettingController &controller, QWidget *parent)
    : SettingCategoryPage(parent), m_controller(controller) {
    setObjectName(QStringLiteral("placeSettingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_header = new SettingHeader(QStringLiteral("创建矿场描述"), nullptr, this);
    layout->addWidget(m_header);
    m_table =
        new SettingTable({{QStringLiteral("名称"), 1}, {QStringLiteral("描述"), 2}, {QStringLiteral("操作"), 1}}, this);
    layout->addWidget(m_table, 1);
    connect(m_header, &SettingHeader::addPressed, &m_controller.farms(), &FarmSettingController::openPlaceSheet);
}

QString PlaceSettingPage::titleKey() const {
    return QStringLiteral("场地设置");
}

QString PlaceSettingPage::region() const {
    return ViewRegion::placeSetting;
}

void PlaceSettingPage::load() {
    m_header->load();
    m_table->retranslate();
    m_table->clearRows();
    const QString current = m_controller.farms().currentPlaceId();
    for (const Place &place : m_controller.farms().placeList()) {
        auto *check = new RoundCheck;
        check->setObjectName(QStringLiteral("currentCheck"));
        // If the current id matches no farm, no row is checked.
        check->setChecked(place.id == current);
        QToolButton *remove = SettingWidgets::iconButton(QStringLiteral("delete"), QStringLiteral("error"), nullptr);
        remove->setObjectName(QStringLiteral("deleteButton"));
        auto *name = new ElidedLabel(place.placeName);
        auto *description = new ElidedLabel(place.placeDesc.value_or(QString()));
        SettingTableRow *row = m_table->addRow({name, description, SettingWidgets::widgetRow({check, remove})});
        row->setPressable(true);
        const QString id = place.id;
        // Pressing the row and clicking its check both make this farm current through one shared
        // lambda; the id is copied so it outlives the loop.
        const auto choose = [this, id] { m_controller.farms().changeCurrentPlace(id); };
        connect(row, &SettingTableRow::pressed, this, choose);
        connect(check, &RoundCheck::clicked, this, choose);
        // Delete copies the whole Place into the lambda and hands it to the controller, where
        // choose needs only the id.
        connect(remove, &QToolButton::clicked, this, [this, place] { m_controller.farms().delPlace(place); });
    }
}
