/*
 * Builds the add-farm form: a required single-line name, an optional multi-line description, and
 * Save. Save stops unless the name passes, then hands both texts to the controller. Labels refresh
 * at construction and on each language change.
 */
#include "setting/sheets/place_sheet.h"

#include "controller/pc_setting_controller.h"
#include "setting/sheets/form_field.h"
#include "ui_text.h"

#include <QPushButton>
#include <QVBoxLayout>

PlaceSheet::PlaceSheet(PcSettingController &controller, QWidget *parent) : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("placeSheetPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 24);
    layout->setSpacing(14);
    m_name = new FormField(QStringLiteral("场地名称"), FormField::Kind::Line, this);
    m_name->setObjectName(QStringLiteral("placeNameField"));
    m_name->setRequired(true);
    layout->addWidget(m_name);
    m_description = new FormField(QStringLiteral("场地描述"), FormField::Kind::MultiLine, this);
    m_description->setObjectName(QStringLiteral("placeDescriptionField"));
    layout->addWidget(m_description);
    layout->addStretch(1);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    m_save->setMinimumWidth(120);
    layout->addWidget(m_save, 0, Qt::AlignRight);
    // Focus given to the sheet lands on the name field.
    setFocusProxy(m_name);

    connect(m_save, &QPushButton::clicked, this, &PlaceSheet::save);
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &PlaceSheet::retranslate);
    retranslate();
}

void PlaceSheet::save() {
    // Only the name is checked: the description has no required flag and no check.
    if (!m_name->validate())
        return;
    m_controller.farms().addPlace(m_name->text(), m_description->text()); // the controller closes the sheet once stored
}

void PlaceSheet::retranslate() {
    m_name->retranslate();
    m_description->retranslate();
    m_save->setText(tr_(QStringLiteral("保存")));
}
