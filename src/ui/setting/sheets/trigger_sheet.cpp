/*
 * Edits the draft of a new trigger, which lives in the trigger controller and not in this sheet.
 * Choosing an entry in any drop-down writes its key straight to the controller. redraw() then
 * reads the selections back, rebuilds the pool list and shows either the pool box or the
 * temperature field, depending on the chosen attribute. The sheet redraws on the triggerSheetPage
 * and warningSetting regions. A language change refills the translated lists and redraws. Save
 * hands the temperature text to doAddTrigger.
 */
#include "setting/sheets/trigger_sheet.h"

#include "app/hi_constant.h"
#include "controller/pc_setting_controller.h"
#include "port/view_regions.h"
#include "setting/setting_widgets.h"
#include "setting/sheets/form_field.h"
#include "ui_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// These are the attribute keys compared with the controller's selected attribute to pick which
// companion control is shown.
const QString poolAttribute = QStringLiteral("1");
const QString temperatureAttribute = QStringLiteral("2");

// The entries are rebuilt in the new language while the selection is kept by its key rather than
// by its row. For example, a chosen key "2" is found again after the refill. A key that is absent,
// or an empty box, ends with no selection (index -1). Signals are blocked so the clear and the
// additions raise no change notifications.
void fillTranslated(QComboBox *box, const QList<KeyValueModel> &list) {
    const QSignalBlocker quiet(box);
    const QVariant chosen = box->currentData();
    box->clear();
    for (const KeyValueModel &entry : list)
        box->addItem(tr_(entry.value.toString()), entry.key);
    box->setCurrentIndex(box->findData(chosen));
}

// At least the settings' drop-down width, and wider where an entry needs it ("Ambient Temperature"): the entries
// are translated, so their width is known only once the language is.
void fitToLongestEntry(QComboBox *box) {
    box->setMinimumWidth(SettingWidgets::dropdownWidth);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // the two boxes share the wider width
}

} // namespace

TriggerSheet::TriggerSheet(PcSettingController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("triggerSheetPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 24);
    layout->setSpacing(14);
    m_farm = SettingWidgets::plainLabel(QString(), this);
    m_farm->setObjectName(QStringLiteral("farmLine"));
    m_farm->setWordWrap(true);
    layout->addWidget(m_farm);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    m_attributeLabel = SettingWidgets::plainLabel(QString(), this);
    m_attribute = new QComboBox(this);
    m_attribute->setObjectName(QStringLiteral("attributeBox"));
    // AdjustToContents makes the width follow the entries, which are added later in retranslate().
    fitToLongestEntry(m_attribute);
    grid->addWidget(m_attributeLabel, 0, 0);
    grid->addWidget(m_attribute, 1, 0);
    m_conditionLabel = SettingWidgets::plainLabel(QString(), this);
    m_condition = new QComboBox(this);
    m_condition->setObjectName(QStringLiteral("conditionBox"));
    fitToLongestEntry(m_condition);
    grid->addWidget(m_conditionLabel, 2, 0);
    grid->addWidget(m_condition, 3, 0);
    m_pool = new QComboBox(this);
    m_pool->setObjectName(QStringLiteral("poolBox"));
    // The pool box holds farm data rather than translated entries, so it keeps only the fixed
    // minimum width.
    m_pool->setMinimumWidth(SettingWidgets::dropdownWidth);
    grid->addWidget(m_pool, 3, 1);
    m_temperature = new FormField(QString(), FormField::Kind::Line, this);
    m_temperature->setObjectName(QStringLiteral("temperatureField"));
    m_temperature->setCheck(&TriggerSettingController::triggerValueError);
    // The field spans rows 2 to 4 of column 1 and is aligned to the top, so it starts level with
    // the condition label. The pool box sits only in row 3. redraw() shows at most one of the two.
    grid->addWidget(m_temperature, 2, 1, 3, 1, Qt::AlignTop);
    // Column 1 takes the spare width, so column 0 stays at the drop-downs' width.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    m_save->setMinimumWidth(120);
    layout->addWidget(m_save, 0, Qt::AlignRight);

    // activated fires only on a user choice. This means selectData and the refills in redraw()
    // never write back to the controller.
    connect(m_attribute, &QComboBox::activated, this, [this](int index) {
        m_controller.triggers().setSelectedAttribute(m_attribute->itemData(index).toString());
    });
    connect(m_condition, &QComboBox::activated, this, [this](int index) {
        m_controller.triggers().setSelectedCondition(m_condition->itemData(index).toString());
    });
    // Each pool item carries its position as text, so choosing the third pool sends "2".
    connect(m_pool, &QComboBox::activated, this,
            [this](int index) { m_controller.triggers().setSelectedPoolIndex(m_pool->itemData(index).toString()); });
    connect(m_save, &QPushButton::clicked, this, &TriggerSheet::save);
    connect(&controller, &PcSettingController::regionChanged, this, [this](const QString &region) {
        if (region == ViewRegion::triggerSheetPage || region == ViewRegion::warningSetting)
            redraw();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &TriggerSheet::retranslate);
    // This first call fills both lists and then runs redraw(), so the sheet opens showing the
    // controller's current draft.
    retranslate();
}

// The temperature text is passed on every save, including when the pool attribute hides the field.
void TriggerSheet::save() {
    if (!m_temperature->isHidden())
        m_temperature->validate(); // the message under the field; the controller refuses the value itself
    m_controller.triggers().doAddTrigger(m_temperature->text()); // and closes the sheet once stored
}

void TriggerSheet::redraw() {
    const std::optional<Place> farm = m_controller.targetPlace();
    // With no target farm, the line still shows the translated prefix, followed by an empty name.
    m_farm->setText(tr_(QStringLiteral("场地")) + QStringLiteral(": ") + (farm ? farm->placeName : QString()));
    SettingWidgets::selectData(m_attribute, m_controller.triggers().selectedAttribute());
    SettingWidgets::selectData(m_condition, m_controller.triggers().selectedCondition());
    {
        // The pool profiles by name, each standing for its position in the list.
        const QSignalBlocker quiet(m_pool);
        m_pool->clear();
        // Each save or removal of a pool can move positions, so the list is rebuilt on every
        // redraw. A pool without a name shows as an empty entry.
        const QList<PoolModel> pools = m_controller.pools().poolList();
        for (int i = 0; i < pools.size(); ++i)
            m_pool->addItem(pools[i].name.value_or(QString()), QString::number(i));
        // The controller's stored position string selects the item. A position no longer in the
        // list leaves the box without a selection.
        m_pool->setCurrentIndex(m_pool->findData(m_controller.triggers().selectedPoolIndex()));
    }
    const QString attribute = m_controller.triggers().selectedAttribute();
    // Only key "1" shows the pool box and only "2" shows the temperature field. Any other
    // attribute hides both.
    m_pool->setVisible(attribute == poolAttribute);
    m_temperature->setVisible(attribute == temperatureAttribute);
    // The unit suffix is read again on each redraw, so a unit change shows up at the next redraw.
    m_temperature->setSuffix(m_controller.general().getTempUnit());
}

void TriggerSheet::retranslate() {
    m_attributeLabel->setText(tr_(QStringLiteral("属性")));
    m_conditionLabel->setText(tr_(QStringLiteral("条件")));
    // Each entry is shown as the translation of its value text and keeps its key as item data,
    // which is what the activated handlers send.
    fillTranslated(m_attribute, HiConstant::triggerAttributeListTxt());
    fillTranslated(m_condition, HiConstant::triggerConditionListTxt());
    m_temperature->retranslate();
    m_save->setText(tr_(QStringLiteral("保存")));
    // The refills ran with signals blocked, and the farm line holds translated text, so a full
    // redraw brings the rest in line.
    redraw();
}
