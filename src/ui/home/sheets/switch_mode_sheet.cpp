/*
 * Builds the switch-mode sheet on top of SwitchModeController: mode box, a power-level row, yes/no
 * restart buttons and Save. Widget edits go straight to the controller. redraw pulls the selected
 * mode, the level and the restart type back from the controller, blocking widget signals so the
 * sync does not write back. redraw runs when the switch-mode region changes and, through
 * retranslate, at construction and on every language change. The level row is shown, and its
 * message enforced on Save, only while the selected mode equals powerMode.
 */
#include "home/sheets/switch_mode_sheet.h"

#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "controller/switch_mode_controller.h"
#include "port/view_regions.h"
#include "style/app_theme.h"
#include "ui_text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kInset = 24;
constexpr int kLabelWidth = 110;
// The mode key that takes a level, compared with the controller's selectMode.
const QLatin1String powerMode("3");

QLabel *rowLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(kLabelWidth);
    return label;
}

} // namespace

SwitchModeSheet::SwitchModeSheet(PcHomeController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller.operations().switchModes()) {
    setObjectName(QStringLiteral("switchModeSheetPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, 12, kInset, kInset);
    layout->setSpacing(14);

    auto *modeRow = new QHBoxLayout;
    m_modeLabel = rowLabel(this);
    m_mode = new QComboBox(this);
    m_mode->setMinimumWidth(200);
    // Items start with empty text and hold only the key. retranslate fills the text by index from
    // modeList, so both loops depend on modeList giving the same order.
    for (const KeyValueModel &mode : SwitchModeController::modeList())
        m_mode->addItem(QString(), mode.key);
    modeRow->addWidget(m_modeLabel);
    modeRow->addWidget(m_mode, 1);
    layout->addLayout(modeRow);

    // Only the power mode takes a level; its message sits under the field.
    m_levelRow = new QWidget(this);
    auto *levelGrid = new QGridLayout(m_levelRow);
    levelGrid->setContentsMargins(0, 0, 0, 0);
    levelGrid->setVerticalSpacing(4);
    m_levelLabel = rowLabel(m_levelRow);
    m_level = new QLineEdit(m_levelRow);
    m_level->setObjectName(QStringLiteral("powerLevelField"));
    m_levelMessage = new QLabel(m_levelRow);
    m_levelMessage->setTextFormat(Qt::PlainText);
    m_levelMessage->hide();
    levelGrid->addWidget(m_levelLabel, 0, 0);
    levelGrid->addWidget(m_level, 0, 1);
    levelGrid->addWidget(m_levelMessage, 1, 1);
    levelGrid->setColumnStretch(1, 1);
    layout->addWidget(m_levelRow);

    auto *restartRow = new QHBoxLayout;
    m_restartLabel = rowLabel(this);
    m_restartYes = new QRadioButton(this);
    m_restartNo = new QRadioButton(this);
    m_restart = new QButtonGroup(this);
    // Yes has id 1 and No has id 2. Clicking one passes its id to setRestartType, and redraw
    // checks the button whose id equals restartType.
    m_restart->addButton(m_restartYes, 1);
    m_restart->addButton(m_restartNo, 2);
    restartRow->addWidget(m_restartLabel);
    restartRow->addWidget(m_restartYes);
    restartRow->addWidget(m_restartNo);
    restartRow->addStretch(1);
    layout->addLayout(restartRow);

    layout->addStretch(1);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveModeButton"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setMinimumWidth(120);
    layout->addWidget(m_save, 0, Qt::AlignHCenter);

    connect(m_mode, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_controller.changeSwitchMode(m_mode->itemData(index).toString()); });
    connect(m_level, &QLineEdit::textEdited, this, &SwitchModeSheet::onLevelEdited);
    // idClicked comes only from clicks, not from setChecked, and redraw blocks the group's signals
    // anyway.
    connect(m_restart, &QButtonGroup::idClicked, &m_controller, &SwitchModeController::setRestartType);
    connect(m_save, &QPushButton::clicked, this, &SwitchModeSheet::save);
    connect(&controller, &PcHomeController::regionChanged, this, [this](const QString &region) {
        if (region == ViewRegion::switchModeSheet)
            redraw();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &SwitchModeSheet::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &SwitchModeSheet::applyStyle);
    applyStyle();
    retranslate();
}

void SwitchModeSheet::onLevelEdited(const QString &text) {
    m_controller.setPowerLevel(text);
    m_levelTouched = true;
    showLevelMessage();
}

void SwitchModeSheet::save() {
    // Only in the power mode does Save force the level message, since in other modes the row is
    // hidden. saveSwitchMode runs in every case.
    if (m_controller.selectMode() == powerMode) {
        m_levelTouched = true;
        showLevelMessage();
    }
    m_controller.saveSwitchMode();
}

void SwitchModeSheet::showLevelMessage() {
    const std::optional<QString> error =
        m_levelTouched ? SwitchModeController::powerLevelError(m_level->text()) : std::nullopt;
    m_levelMessage->setText(error ? tr_(*error) : QString());
    m_levelMessage->setVisible(error.has_value());
}

void SwitchModeSheet::redraw() {
    const QString mode = m_controller.selectMode();
    {
        const QSignalBlocker quiet(m_mode);
        m_mode->setCurrentIndex(m_mode->findData(mode));
    }
    // m_shownMode starts empty, so the first redraw takes this branch. After that, the touched
    // state resets whenever the controller's mode changes.
    if (mode != m_shownMode) {
        // Another mode starts with an empty level and no message.
        m_shownMode = mode;
        m_levelTouched = false;
    }
    // setText does not emit textEdited, so copying the controller's level does not loop back
    // through onLevelEdited. Skipping equal text keeps the cursor in place.
    if (m_level->text() != m_controller.powerLevel())
        m_level->setText(m_controller.powerLevel());
    showLevelMessage();
    m_levelRow->setVisible(mode == powerMode);
    // button returns null for an id with no button, and then both buttons stay as they were.
    if (QAbstractButton *choice = m_restart->button(m_controller.restartType())) {
        const QSignalBlocker quiet(m_restart);
        choice->setChecked(true);
    }
}

void SwitchModeSheet::retranslate() {
    m_modeLabel->setText(tr_(QStringLiteral("模式")));
    const QList<KeyValueModel> &modes = SwitchModeController::modeList();
    for (int index = 0; index < modes.size(); ++index)
        m_mode->setItemText(index, tr_(modes[index].value.toString()));
    m_levelLabel->setText(tr_(QStringLiteral("功率等级")));
    m_restartLabel->setText(tr_(QStringLiteral("是否重启")));
    m_restartYes->setText(tr_(QStringLiteral("是")));
    m_restartNo->setText(tr_(QStringLiteral("否")));
    m_save->setText(tr_(QStringLiteral("保存")));
    // Ending with redraw means construction and every language change also sync the widgets with
    // the controller.
    redraw();
}

void SwitchModeSheet::applyStyle() {
    m_levelMessage->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeManager::instance().scheme().error.name()));
}
