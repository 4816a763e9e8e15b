/*
 * A dialog for picking a 24-hour time. It shows two large, wrapping spin boxes padded to two
 * digits, with OK bound to accept and Cancel bound to reject. The caller seeds it with an hour and
 * a minute, runs it, and reads hour() and minute() back. Those getters read the boxes live, so the
 * caller must check the dialog's result to tell OK from Cancel.
 */
#include "setting/sheets/time_picker_dialog.h"

#include "setting/setting_widgets.h"
#include "ui_text.h"
#include "widgets/dialog_frame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Shows the value with two digits.
class PaddedSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // This affects only the display: 7 shows as "07" and 23 as "23". Parsing stays the spin box's
    // own, so "07" reads back as 7.
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};

QSpinBox *paddedBox(int maximum, int value, QWidget *parent) {
    auto *box = new PaddedSpinBox(parent);
    // The range is set before the value, so setValue clamps to the real limits; for example, an
    // hour of 25 arrives as 23.
    box->setRange(0, maximum);
    // Stepping wraps each box on its own: up from 59 minutes gives 00 without touching the hour.
    box->setWrapping(true);
    box->setValue(value);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumSize(96, 56);
    QFont font = box->font();
    font.setPixelSize(30);
    box->setFont(font);
    return box;
}

} // namespace

TimePickerDialog::TimePickerDialog(int hour, int minute, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("timePicker"));
    setWindowTitle(tr_(QStringLiteral("选择时间")));
    // Over the schedule sheet it stands apart as a confirmation does: a frame, a shadow, the sheet dimmed.
    DialogFrame::decorate(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    QLabel *title = SettingWidgets::plainLabel(tr_(QStringLiteral("选择时间")), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    // The hour box is capped at 23 and the minute box at 59, which keeps every readable result a
    // valid time.
    m_hour = paddedBox(23, hour, this);
    m_hour->setObjectName(QStringLiteral("hourBox"));
    m_minute = paddedBox(59, minute, this);
    m_minute->setObjectName(QStringLiteral("minuteBox"));
    QLabel *colon = SettingWidgets::plainLabel(QStringLiteral(":"), this);
    QFont colonFont = colon->font();
    colonFont.setPixelSize(30);
    colon->setFont(colonFont);
    // Column 0 holds the hour, column 1 the colon and column 2 the minute. Row 1 puts each caption
    // under its box.
    grid->addWidget(m_hour, 0, 0);
    grid->addWidget(colon, 0, 1);
    grid->addWidget(m_minute, 0, 2);
    grid->addWidget(SettingWidgets::plainLabel(tr_(QStringLiteral("选择小时")), this), 1, 0);
    grid->addWidget(SettingWidgets::plainLabel(tr_(QStringLiteral("选择分钟")), this), 1, 2);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(tr_(QStringLiteral("取消")), this);
    m_ok = new QPushButton(tr_(QStringLiteral("确定")), this);
    // As the default button, OK is triggered by Enter, which accepts the dialog with the dialed
    // values.
    m_ok->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

// This returns the box's current value even after Cancel.
int TimePickerDialog::hour() const {
    return m_hour->value();
}

int TimePickerDialog::minute() const {
    return m_minute->value();
}
