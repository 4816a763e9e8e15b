/*
 * Builds a page header: a word-wrapped description, a farm drop-down only when a controller is
 * given, and an add button whose click is re-emitted as addPressed. load() refreshes the texts and
 * the add icon, then refills the drop-down from the controller's places.
 */
#include "setting/setting_header.h"

#include "controller/pc_setting_controller.h"
#include "setting/setting_widgets.h"
#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

SettingHeader::SettingHeader(const QString &descriptionKey, PcSettingController *controller, QWidget *parent)
    : QWidget(parent), m_descriptionKey(descriptionKey), m_controller(controller) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_description = SettingWidgets::plainLabel(QString(), this);
    m_description->setObjectName(QStringLiteral("pageDescription"));
    m_description->setWordWrap(true);
    layout->addWidget(m_description, 1);
    if (controller) {
        m_farms = new QComboBox(this);
        m_farms->setObjectName(QStringLiteral("farmDropdown"));
        m_farms->setFixedWidth(SettingWidgets::farmDropdownWidth);
        layout->addWidget(m_farms);
        connect(m_farms, &QComboBox::activated, this,
                [this](int index) { m_controller->switchTmpPlace(m_farms->itemData(index).toString()); });
    }
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_add);
    connect(m_add, &QPushButton::clicked, this, &SettingHeader::addPressed);
}

void SettingHeader::load() {
    m_description->setText(tr_(m_descriptionKey));
    m_add->setText(tr_(QStringLiteral("新增")));
    m_add->setIcon(IconLibrary::icon(QStringLiteral("add"), ThemeManager::instance().scheme().primary));
    if (!m_farms)
        return;
    // Blocking signals keeps clear() and setCurrentIndex() quiet while the list is refilled.
    const QSignalBlocker quiet(m_farms);
    m_farms->clear();
    for (const Place &place : m_controller->farms().placeList())
        m_farms->addItem(place.placeName, place.id);
    // The temporary place id takes priority when set; otherwise the current farm is chosen. If
    // neither id is in the list, findData gives -1 and the box shows no selection.
    const QString chosen =
        m_controller->tempPlaceId().isEmpty() ? m_controller->farms().currentPlaceId() : m_controller->tempPlaceId();
    m_farms->setCurrentIndex(m_farms->findData(chosen));
    m_farms->setToolTip(m_farms->currentText());
}
