/*
 * Builds the form for adding a network segment to the target farm: a farm line, a required segment
 * field, a free description field and a default Save button. Save runs the segment field's own
 * check and then hands both texts to the farm controller's doAddSegment. The sheet stores no farm
 * data of its own. Its text is rebuilt on each language change and whenever the controller reports
 * a change to the scanIpCurrentPlace region.
 */
#include "setting/sheets/segment_sheet.h"

#include "controller/pc_setting_controller.h"
#include "port/view_regions.h"
#include "setting/setting_widgets.h"
#include "setting/sheets/form_field.h"
#include "ui_text.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SegmentSheet::SegmentSheet(PcSettingController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("segmentSheetPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 24);
    layout->setSpacing(14);
    m_farm = SettingWidgets::plainLabel(QString(), this);
    m_farm->setObjectName(QStringLiteral("farmLine"));
    m_farm->setWordWrap(true);
    layout->addWidget(m_farm);
    m_segment = new FormField(QStringLiteral("网段"), FormField::Kind::Line, this);
    m_segment->setObjectName(QStringLiteral("segmentField"));
    m_segment->setRequired(true);
    // The field's validate() runs this function on the current text, and save() relies on that
    // result.
    m_segment->setCheck(&FarmSettingController::segmentError);
    layout->addWidget(m_segment);
    m_description = new FormField(QStringLiteral("描述"), FormField::Kind::Line, this);
    m_description->setObjectName(QStringLiteral("segmentDescriptionField"));
    layout->addWidget(m_description);
    layout->addStretch(1);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    m_save->setMinimumWidth(120);
    layout->addWidget(m_save, 0, Qt::AlignRight);
    // Focus given to the sheet goes to the segment field, so the cursor starts there.
    setFocusProxy(m_segment);

    connect(m_save, &QPushButton::clicked, this, &SegmentSheet::save);
    // Only this region's changes rebuild the text, because the farm line is the only part that
    // depends on controller state.
    connect(&controller, &PcSettingController::regionChanged, this, [this](const QString &region) {
        if (region == ViewRegion::scanIpCurrentPlace)
            retranslate();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &SegmentSheet::retranslate);
    // Everything is created with empty text, so this first pass fills it before the sheet is
    // shown.
    retranslate();
}

// Saving stops only when the text is invalid and a target farm exists. In every other case, both
// texts go on exactly as typed.
void SegmentSheet::save() {
    // With no farm to add to the controller says so first; otherwise a bad range is told under the field.
    if (!m_segment->validate() && m_controller.targetPlace())
        return;
    m_controller.farms().doAddSegment(m_segment->text(), m_description->text());
}

void SegmentSheet::retranslate() {
    // The controller composes the whole farm line, including the case where no farm is chosen.
    m_farm->setText(m_controller.farms().segmentSheetTitleFarm());
    m_segment->retranslate();
    m_description->retranslate();
    m_save->setText(tr_(QStringLiteral("保存")));
}
