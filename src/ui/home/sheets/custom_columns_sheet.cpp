/*
 * Shows one checkable chip per entry of HiConstant::customColumnChips in a flow layout, with
 * m_chips in the same order as that list, so an index means the same column in both. Toggling a
 * chip copies the layout's CustomColumnsModel, sets that one field and hands the whole model back;
 * the layout's changed signal then runs syncChips, which sets every chip from the model with its
 * signals blocked so syncing never re-enters onChipToggled. The layout is held in a QPointer, and
 * every use checks it for null first.
 */
#include "home/sheets/custom_columns_sheet.h"

#include "app/translation_library.h"
#include "controller/column_layout.h"
#include "style/app_theme.h"
#include "widgets/flow_layout.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kChipSpacing = 8;
constexpr int kBodyInset = 16;
constexpr int kBodyBottomInset = 80;

} // namespace

CustomColumnsSheet::CustomColumnsSheet(ColumnLayout *layout, QWidget *parent) : QWidget(parent), m_layout(layout) {
    setObjectName(QStringLiteral("customColumnsSheetPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kBodyInset, kBodyInset, kBodyInset, kBodyBottomInset);
    // The flow layout has no parent widget of its own; adding it to the outer layout gives it one.
    auto *flow = new FlowLayout(nullptr, kChipSpacing, kChipSpacing);
    outer->addLayout(flow);
    outer->addStretch(1);

    const QList<ColumnChip> &chips = HiConstant::customColumnChips();
    for (int index = 0; index < chips.size(); ++index) {
        auto *chip = new QPushButton(this);
        // The chip's object name is its column field, so tests and the style sheet can pick out
        // one chip.
        chip->setObjectName(chips[index].field);
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // The index is captured by value, tying each chip to its entry in the chip list.
        connect(chip, &QPushButton::toggled, this, [this, index](bool checked) { onChipToggled(index, checked); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }

    // Without a layout the chips are never synced and stay unchecked.
    if (m_layout)
        connect(m_layout, &ColumnLayout::changed, this, &CustomColumnsSheet::syncChips);
    connect(TranslationLibrary::instance(), &TranslationLibrary::languageChanged, this,
            &CustomColumnsSheet::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &CustomColumnsSheet::applyStyle);
    retranslate();
    syncChips();
    applyStyle();
}

void CustomColumnsSheet::onChipToggled(int index, bool checked) {
    if (!m_layout)
        return;
    CustomColumnsModel model = m_layout->customColumns();
    model.setField(HiConstant::customColumnChips()[index].field, checked);
    m_layout->onChangeCustomColumns(model);
}

void CustomColumnsSheet::syncChips() {
    if (!m_layout)
        return;
    const QList<ColumnChip> &chips = HiConstant::customColumnChips();
    for (int index = 0; index < m_chips.size(); ++index) {
        const QSignalBlocker quiet(m_chips[index]);
        // A field the model does not hold reads as true, so such a column's chip starts checked.
        m_chips[index]->setChecked(m_layout->customColumns().field(chips[index].field).value_or(true));
    }
}

void CustomColumnsSheet::retranslate() {
    const QList<ColumnChip> &chips = HiConstant::customColumnChips();
    for (int index = 0; index < m_chips.size(); ++index)
        m_chips[index]->setText(Translate::text(chips[index].titleKey));
    // New texts change the chips' widths, so the flow layout has to recompute how they wrap.
    updateGeometry();
}

// The colours are baked into the style sheet string, so it is rebuilt on every theme change; set
// on the sheet, it reaches only buttons carrying the chip property.
void CustomColumnsSheet::applyStyle() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    // Outlined while off, filled while on; no check mark either way.
    setStyleSheet(QStringLiteral("QPushButton[chip=\"true\"] { border: 1px solid %1; border-radius: 8px;"
                                 " padding: 6px 12px; background-color: transparent; color: %2; }"
                                 "QPushButton[chip=\"true\"]:hover { background-color: %3; }"
                                 "QPushButton[chip=\"true\"]:checked { background-color: %4; border-color: %4;"
                                 " color: %5; }")
                      .arg(scheme.outline.name(), scheme.onSurfaceVariant.name(),
                           AppColors::surfaceVariant(scheme).name(), scheme.secondaryContainer.name(),
                           scheme.onSurface.name()));
}
