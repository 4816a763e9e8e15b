/*
 * Builds the schedule form for the controller's target farm: an action drop-down, weekday chips, a
 * time chosen in a picker dialog, a count field checked by countError, a thread-delay drop-down,
 * and Save. The action and delay go to the controller as they change. The hour and minute stay in
 * the sheet until Save gathers everything into a ScheduleDraft. redraw refills the farm line and
 * the delay list from the controller; it runs from retranslate and whenever the controller reports
 * the schedule region.
 */
#include "setting/sheets/schedule_sheet.h"

#include "app/hi_constant.h"
#include "controller/pc_setting_controller.h"
#include "port/view_regions.h"
#include "setting/setting_widgets.h"
#include "setting/sheets/form_field.h"
#include "setting/sheets/time_picker_dialog.h"
#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Pixel size of the large bold time text.
constexpr int kTimePixelSize = 34;

} // namespace

ScheduleSheet::ScheduleSheet(PcSettingController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("scheduleSheetPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 24);
    layout->setSpacing(16);

    m_farm = SettingWidgets::plainLabel(QString(), this);
    m_farm->setObjectName(QStringLiteral("farmLine"));
    // A long farm name wraps instead of widening the sheet.
    m_farm->setWordWrap(true);
    layout->addWidget(m_farm);

    auto *actionRow = new QHBoxLayout;
    m_actionLabel = SettingWidgets::plainLabel(QString(), this);
    m_action = new QComboBox(this);
    m_action->setObjectName(QStringLiteral("actionBox"));
    m_action->setFixedWidth(SettingWidgets::dropdownWidth);
    for (const KeyValueModel &entry : HiConstant::scheduleActionListTxt())
        m_action->addItem(QString(), entry.key);
    // Connected after the items are added, so filling the box sends nothing. After that, any index
    // change, by the user or by code, is passed to the controller.
    connect(m_action, &QComboBox::currentIndexChanged, this,
            [this] { m_controller.schedules().changeScheduleAction(m_action->currentData().toString()); });
    actionRow->addWidget(m_actionLabel);
    actionRow->addWidget(m_action);
    actionRow->addStretch(1);
    layout->addLayout(actionRow);

    // Chips without check marks: a chosen day is filled.
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    for (const KeyValueModel &day : HiConstant::SCHEDULE_WEEK_LIST()) {
        auto *chip = new QPushButton(this);
        chip->setObjectName(QStringLiteral("weekdayChip"));
        // Each chip carries its weekday key, which save reads back.
        chip->setProperty("weekday", day.key);
        chip->setCheckable(true);
        chip->setAutoDefault(false); // Enter saves; it never toggles a day
        chip->setCursor(Qt::PointingHandCursor);
        chipRow->addWidget(chip);
        m_chips << chip;
    }
    chipRow->addStretch(1);
    layout->addLayout(chipRow);

    auto *timeRow = new QHBoxLayout;
    timeRow->setSpacing(16);
    m_pickTime = new QPushButton(this);
    m_pickTime->setObjectName(QStringLiteral("pickTimeButton"));
    m_pickTime->setCursor(Qt::PointingHandCursor);
    // Not an auto-default button, so Enter does not open the picker.
    m_pickTime->setAutoDefault(false);
    // Shows 00:00 until a time is accepted in the picker.
    m_time = SettingWidgets::plainLabel(QStringLiteral("00:00"), this);
    m_time->setObjectName(QStringLiteral("timeText"));
    QFont timeFont = m_time->font();
    timeFont.setPixelSize(kTimePixelSize);
    timeFont.setBold(true);
    m_time->setFont(timeFont);
    timeRow->addWidget(m_pickTime);
    timeRow->addWidget(m_time);
    timeRow->addStretch(1);
    layout->addLayout(timeRow);

    // The count takes two thirds of the row, the thread delay the rest.
    auto *countRow = new QHBoxLayout;
    countRow->setSpacing(16);
    m_count = new FormField(QStringLiteral("操作机器数量"), FormField::Kind::Line, this);
    m_count->setObjectName(QStringLiteral("countField"));
    // The count is checked as it is typed with the controller's countError, whose message key
    // FormField shows.
    m_count->setCheck(&ScheduleSettingController::countError);
    countRow->addWidget(m_count, 2, Qt::AlignTop);
    auto *delayColumn = new QVBoxLayout;
    delayColumn->setSpacing(4);
    m_delayLabel = SettingWidgets::plainLabel(QString(), this);
    m_delay = new QComboBox(this);
    m_delay->setObjectName(QStringLiteral("threadDelayBox"));
    m_delay->setMinimumHeight(34);
    delayColumn->addWidget(m_delayLabel);
    delayColumn->addWidget(m_delay);
    delayColumn->addStretch(1);
    countRow->addLayout(delayColumn, 1);
    layout->addLayout(countRow);

    layout->addStretch(1);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    m_save->setMinimumWidth(120);
    layout->addWidget(m_save, 0, Qt::AlignRight);
    // Focus given to the sheet lands on the count field.
    setFocusProxy(m_count);

    connect(m_pickTime, &QPushButton::clicked, this, &ScheduleSheet::openTimePicker);
    connect(m_delay, &QComboBox::activated, this,
            [this](int index) { m_controller.schedules().changeThreadDelay(m_delay->itemData(index).toDouble()); });
    connect(m_save, &QPushButton::clicked, this, &ScheduleSheet::save);
    // On each switch to the schedule region, the farm line and delay list are reloaded from the
    // controller.
    connect(&controller, &PcSettingController::regionChanged, this, [this](const QString &region) {
        if (region == ViewRegion::scheduleSetting)
            redraw();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &ScheduleSheet::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &ScheduleSheet::applyStyle);
    applyStyle();
    retranslate();
}

TimePickerDialog *ScheduleSheet::timePicker() const {
    // Finds a picker among the sheet's children while one exists; a closed picker is deleted, so
    // this becomes null again.
    return findChild<TimePickerDialog *>();
}

void ScheduleSheet::openTimePicker() {
    // At most one picker at a time; a second click while one is open does nothing.
    if (timePicker())
        return;
    auto *picker = new TimePickerDialog(m_hour, m_minute, this);
    // Deleted once closed, so each opening starts a fresh dialog from the current hour and minute.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::accepted, this, [this, picker] {
        m_hour = picker->hour();
        m_minute = picker->minute();
        m_time->setText(
            QStringLiteral("%1:%2").arg(m_hour, 2, 10, QLatin1Char('0')).arg(m_minute, 2, 10, QLatin1Char('0')));
    });
    // open() shows the dialog window-modal and returns at once; the accepted handler runs later.
    picker->open();
}

void ScheduleSheet::save() {
    m_count->validate(); // the message under the field; the controller refuses the count itself
    ScheduleDraft draft;
    draft.action = m_action->currentData().toString();
    draft.hour = m_hour;
    draft.minute = m_minute;
    for (const QPushButton *chip : std::as_const(m_chips))
        if (chip->isChecked())
            draft.weekdays << chip->property("weekday").toString();
    draft.countText = m_count->text();
    m_controller.schedules().scheduleCheckAndSave(draft); // the controller closes the sheet once stored
}

void ScheduleSheet::redraw() {
    const std::optional<Place> farm = m_controller.targetPlace();
    // With no target place, the line ends after the colon and space.
    m_farm->setText(tr_(QStringLiteral("场地")) + QStringLiteral(": ") + (farm ? farm->placeName : QString()));
    // Blocks the box's signals while it is rebuilt, so clearing and refilling reach no handler.
    const QSignalBlocker quiet(m_delay);
    m_delay->clear();
    for (double seconds : m_controller.schedules().threadDelayList())
        m_delay->addItem(QString::number(seconds) + QStringLiteral("s"), seconds);
    // Matched by equal double value. If the controller's delay is not in the list, findData gives
    // -1 and nothing is selected.
    m_delay->setCurrentIndex(m_delay->findData(m_controller.schedules().threadDelay()));
}

void ScheduleSheet::retranslate() {
    m_actionLabel->setText(tr_(QStringLiteral("动作")));
    const QList<KeyValueModel> &actions = HiConstant::scheduleActionListTxt();
    for (int i = 0; i < actions.size(); ++i)
        m_action->setItemText(i, tr_(actions[i].value.toString()));
    const QList<KeyValueModel> &days = HiConstant::SCHEDULE_WEEK_LIST();
    // Assumes m_chips was built from the same list in the same order, one chip per entry.
    for (int i = 0; i < days.size(); ++i)
        m_chips[i]->setText(tr_(days[i].value.toString()));
    m_pickTime->setText(tr_(QStringLiteral("选择时间")));
    m_count->retranslate();
    // The translated text is trimmed before use as the label.
    m_delayLabel->setText(tr_(QStringLiteral("执行间隔时间")).trimmed());
    m_save->setText(tr_(QStringLiteral("保存")));
    // redraw rebuilds the farm line with the newly translated prefix.
    redraw();
}

void ScheduleSheet::applyStyle() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    m_pickTime->setIcon(IconLibrary::icon(QStringLiteral("schedule"), scheme.primary));
    // Unchecked chips show only an outline; checked chips fill with the secondary container colour
    // and take its border.
    const QString chipStyle =
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 5px 12px; }"
                       "QPushButton:checked { background-color: %2; color: %3; border-color: %2; }")
            .arg(scheme.outline.name(), scheme.secondaryContainer.name(), scheme.onPrimaryContainer.name());
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setStyleSheet(chipStyle);
}
