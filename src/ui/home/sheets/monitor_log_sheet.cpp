/*
 * Builds the log-monitoring sheet on top of the MonitorLogController reached through the home
 * controller's operations, and keeps the two in step. Edits go straight into the controller:
 * choosing a cycle passes its key, typing stores the frequency text, and Save triggers the log.
 * redraw copies the controller's state back into the widgets. It runs when the monitor-log region
 * changes and, through retranslate, at construction and on every language change. The frequency
 * message appears only after the operator has touched the field, and theme changes recolour it.
 */
#include "home/sheets/monitor_log_sheet.h"

#include "controller/home_operations.h"
#include "controller/monitor_log_controller.h"
#include "controller/pc_home_controller.h"
#include "miner/hi_constant_commands.h"
#include "port/view_regions.h"
#include "style/app_theme.h"
#include "ui_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kInset = 24;
constexpr int kFieldWidth = 350;

QLabel *plainLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

MonitorLogSheet::MonitorLogSheet(PcHomeController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller.operations().monitorLogs()) {
    setObjectName(QStringLiteral("monitorLogSheetPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, 12, kInset, kInset);
    layout->setSpacing(8);

    m_cycleLabel = plainLabel(this);
    m_cycle = new QComboBox(this);
    m_cycle->setFixedWidth(kFieldWidth);
    // Each item shows the entry's value and carries its key as item data. The change handler sends
    // the key, and redraw finds the item by it. retranslate does not touch these texts.
    for (const KeyValueModel &entry : HiConstant::monitoringCycleListTxt())
        m_cycle->addItem(entry.value.toString(), entry.key);
    layout->addWidget(m_cycleLabel);
    layout->addWidget(m_cycle);
    layout->addSpacing(10);

    m_frequencyLabel = plainLabel(this);
    m_frequency = new QLineEdit(this);
    m_frequency->setObjectName(QStringLiteral("frequencyField"));
    m_frequency->setFixedWidth(kFieldWidth);
    m_frequencyMessage = plainLabel(this);
    m_frequencyMessage->hide();
    layout->addWidget(m_frequencyLabel);
    layout->addWidget(m_frequency);
    layout->addWidget(m_frequencyMessage);

    layout->addStretch(1);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveMonitorButton"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setMinimumWidth(120);
    layout->addWidget(m_save, 0, Qt::AlignHCenter);

    // currentIndexChanged also fires when the index is set from code, which is why redraw blocks
    // the box's signals while it syncs.
    connect(m_cycle, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_controller.changeMonitoringCycle(m_cycle->itemData(index).toString()); });
    connect(m_frequency, &QLineEdit::textEdited, this, &MonitorLogSheet::onFrequencyEdited);
    connect(m_save, &QPushButton::clicked, this, &MonitorLogSheet::save);
    connect(&controller, &PcHomeController::regionChanged, this, [this](const QString &region) {
        if (region == ViewRegion::monitorLogSheet)
            redraw();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &MonitorLogSheet::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &MonitorLogSheet::applyStyle);
    applyStyle();
    retranslate();
}

void MonitorLogSheet::onFrequencyEdited(const QString &text) {
    m_controller.setFrequencyText(text);
    // The text is stored in the controller before the flag is set. The message is then worked out
    // from what is in the field now.
    m_frequencyTouched = true;
    showFrequencyMessage();
}

void MonitorLogSheet::save() {
    // Marking the field touched makes an untouched empty field show its error on Save.
    // triggerMonitorLog is still called, so whether anything starts is up to the controller.
    m_frequencyTouched = true;
    showFrequencyMessage();
    m_controller.triggerMonitorLog();
}

void MonitorLogSheet::showFrequencyMessage() {
    // Before any touch the result is nullopt, and the label is cleared and hidden. For example, an
    // empty field at open shows nothing, but after Save frequencyError decides on the empty text.
    const std::optional<QString> error =
        m_frequencyTouched ? MonitorLogController::frequencyError(m_frequency->text()) : std::nullopt;
    m_frequencyMessage->setText(error ? tr_(*error) : QString());
    m_frequencyMessage->setVisible(error.has_value());
}

void MonitorLogSheet::redraw() {
    {
        // The blocker lasts only until the closing brace. If the key is not among the items,
        // findData gives -1 and the box shows no selection.
        const QSignalBlocker quiet(m_cycle);
        m_cycle->setCurrentIndex(m_cycle->findData(m_controller.monitoringCycleKey()));
    }
    // The field is replaced only when it differs, so a matching field keeps its cursor and its
    // touched state. Only text the controller changed resets the flag.
    if (m_frequency->text() != m_controller.frequencyText()) {
        m_frequency->setText(m_controller.frequencyText());
        m_frequencyTouched = false; // emptied after a start
    }
    showFrequencyMessage();
}

void MonitorLogSheet::retranslate() {
    m_cycleLabel->setText(tr_(QStringLiteral("监控周期")));
    // The label is two keys joined as "first (second)".
    m_frequencyLabel->setText(tr_(QStringLiteral("执行频率")) + QStringLiteral(" (") + tr_(QStringLiteral("秒单位")) +
                              QLatin1Char(')'));
    m_save->setText(tr_(QStringLiteral("保存")));
    // Ending with redraw means the constructor's call to retranslate also loads the controller's
    // values into the widgets.
    redraw();
}

void MonitorLogSheet::applyStyle() {
    m_frequencyMessage->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeManager::instance().scheme().error.name()));
}
