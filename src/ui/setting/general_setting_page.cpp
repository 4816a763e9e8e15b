/*
 * Builds the general settings page as a column of rows, each a fixed-width label cell followed by
 * its controls, and wires each control to the controller's general settings. Choices flow out only
 * through the controls' activated and clicked signals, which fire on user action. Values flow back
 * in through load(), which sets every text, refills the scan-interval and thread-count lists and
 * selects each stored value. The constructor must create the page's vertical layout before any
 * row, because addRow appends to it.
 */
#include "setting/general_setting_page.h"

#include "controller/pc_setting_controller.h"
#include "port/view_regions.h"
#include "setting/setting_widgets.h"
#include "setting/toggle_switch.h"
#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Width of every row's label cell; a longer label wraps inside it instead of pushing the controls
// to the right.
constexpr int kLabelWidth = 240;

} // namespace

GeneralSettingPage::GeneralSettingPage(PcSettingController &controller, QWidget *parent)
    : SettingCategoryPage(parent), m_controller(controller) {
    setObjectName(QStringLiteral("generalSettingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    m_autoScanLabel = SettingWidgets::plainLabel(QString(), this);
    m_autoScan = dropdown();
    m_scanLoop = new ToggleSwitch(this);
    m_scanLoop->setObjectName(QStringLiteral("scanLoopSwitch"));
    m_scanLoopLabel = SettingWidgets::plainLabel(QString(), this);
    // The loop switch and its label share the auto-scan row, placed after the interval drop-down.
    addRow(m_autoScanLabel, {m_autoScan, m_scanLoop, m_scanLoopLabel});

    m_threadCountLabel = SettingWidgets::plainLabel(QString(), this);
    // Made here but not given to addRow: it is inserted into the thread-count label cell once that
    // cell exists.
    m_threadHelp = SettingWidgets::iconButton(QStringLiteral("help"), QStringLiteral("text"), this);
    m_threadHelp->setIconSize(QSize(16, 16));
    m_threadCount = dropdown();
    addRow(m_threadCountLabel, {m_threadCount});

    m_themeLabel = SettingWidgets::plainLabel(QString(), this);
    m_theme = dropdown();
    for (const QString &name : GeneralSettingController::themeList())
        m_theme->addItem(name, name); // shown as written
    addRow(m_themeLabel, {m_theme});

    m_languageLabel = SettingWidgets::plainLabel(QString(), this);
    m_language = dropdown();
    // Each item shows the label and carries the code as data, which is what changeLanguage
    // receives and what load() matches when selecting.
    for (const auto &[code, label] : GeneralSettingController::languageList())
        m_language->addItem(label, code);
    addRow(m_languageLabel, {m_language});

    m_tempUnitLabel = SettingWidgets::plainLabel(QString(), this);
    m_tempUnit = dropdown();
    for (const auto &[unit, label] : GeneralSettingController::tempUnitList())
        m_tempUnit->addItem(label, unit);
    addRow(m_tempUnitLabel, {m_tempUnit});

    m_monitorLabel = SettingWidgets::plainLabel(QString(), this);
    m_logPath = new QPushButton(this);
    m_logPath->setObjectName(QStringLiteral("logPathButton"));
    m_logPath->setCursor(Qt::PointingHandCursor);
    m_stopLog = new QPushButton(this);
    m_stopLog->setObjectName(QStringLiteral("stopLogButton"));
    m_stopLog->setCursor(Qt::PointingHandCursor);
    addRow(m_monitorLabel, {m_logPath, m_stopLog});
    // Added after all rows, so the rows stay packed at the top; a row added later would land below
    // this stretch.
    layout->addStretch(1);

    // The thread-count help icon sits right after its label.
    if (auto *labelRow = qobject_cast<QHBoxLayout *>(m_threadCountLabel->parentWidget()->layout()))
        labelRow->insertWidget(labelRow->indexOf(m_threadCountLabel) + 1, m_threadHelp);

    // activated fires only on a user choice, not when load() selects an item, so loading never
    // writes a setting back; each lambda passes the item's data, not its shown text.
    connect(m_autoScan, &QComboBox::activated, this,
            [this](int index) { m_controller.general().changeAutoScan(m_autoScan->itemData(index).toInt()); });
    connect(m_scanLoop, &ToggleSwitch::clicked, &m_controller.general(), &GeneralSettingController::switchAutoScanLoop);
    connect(m_threadCount, &QComboBox::activated, this,
            [this](int index) { m_controller.general().changeThreadCount(m_threadCount->itemData(index).toInt()); });
    connect(m_theme, &QComboBox::activated, this,
            [this](int index) { m_controller.general().changeTheme(m_theme->itemData(index).toString()); });
    connect(m_language, &QComboBox::activated, this,
            [this](int index) { m_controller.general().changeLanguage(m_language->itemData(index).toString()); });
    connect(m_tempUnit, &QComboBox::activated, this,
            [this](int index) { m_controller.general().changeTempUnit(m_tempUnit->itemData(index).toInt()); });
    connect(m_logPath, &QPushButton::clicked, &m_controller.general(), &GeneralSettingController::openLogFolder);
    connect(m_stopLog, &QPushButton::clicked, &m_controller.general(), &GeneralSettingController::stopMonitorLog);
}

// One fixed width for every drop-down keeps the rows' controls aligned; addRow later moves the box
// into its row.
QComboBox *GeneralSettingPage::dropdown() {
    auto *box = new QComboBox(this);
    box->setFixedWidth(SettingWidgets::dropdownWidth);
    return box;
}

void GeneralSettingPage::addRow(QLabel *label, const QList<QWidget *> &widgets) {
    // The label in a fixed column, so the drop-downs of every row line up.
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(12);
    auto *labelCell = new QWidget(row);
    labelCell->setFixedWidth(kLabelWidth);
    auto *labelLayout = new QHBoxLayout(labelCell);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    labelLayout->setSpacing(4);
    // The label moves into its own cell, whose layout the constructor later searches to put the
    // help icon beside the thread-count label.
    label->setParent(labelCell);
    label->setWordWrap(true);
    labelLayout->addWidget(label);
    labelLayout->addStretch(1);
    rowLayout->addWidget(labelCell);
    for (QWidget *widget : widgets) {
        widget->setParent(row);
        rowLayout->addWidget(widget);
    }
    rowLayout->addStretch(1);
    // Expects the page's layout to be the QVBoxLayout made in the constructor, so rows appear in
    // the order addRow is called.
    qobject_cast<QVBoxLayout *>(layout())->addWidget(row);
}

QString GeneralSettingPage::titleKey() const {
    return QStringLiteral("基础设置");
}

QString GeneralSettingPage::region() const {
    return ViewRegion::basicSetting;
}

// Sets every text and value from the controller, so calling it again redraws the page in the
// current language, colour scheme and settings.
void GeneralSettingPage::load() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    m_autoScanLabel->setText(tr_(QStringLiteral("自动扫描间隔")));
    m_threadCountLabel->setText(tr_(QStringLiteral("线程数量")));
    m_threadHelp->setToolTip(tr_(QStringLiteral("线程数量说明")));
    m_themeLabel->setText(tr_(QStringLiteral("主题")));
    m_languageLabel->setText(tr_(QStringLiteral("语言")));
    m_tempUnitLabel->setText(tr_(QStringLiteral("温度单位")));
    m_monitorLabel->setText(tr_(QStringLiteral("日志监控")));
    m_logPath->setText(tr_(QStringLiteral("日志路径")));
    m_logPath->setIcon(IconLibrary::icon(QStringLiteral("folder"), scheme.primary));

    {
        // Keeps the box's change signals silent while the list is cleared and rebuilt, so the
        // transient index changes reach no connected slot.
        const QSignalBlocker quiet(m_autoScan);
        m_autoScan->clear();
        for (int minutes : m_controller.general().autoScanList())
            m_autoScan->addItem(QString::number(minutes), minutes);
    }
    // Selection happens after the blocker is released; it may emit currentIndexChanged but not
    // activated, so no controller call results.
    SettingWidgets::selectData(m_autoScan, m_controller.general().autoScanSelectedValue());
    const bool loopOn = m_controller.general().enableScanLoop();
    m_autoScan->setEnabled(!loopOn); // the interval is fixed while the loop runs
    m_scanLoop->setChecked(loopOn);
    // The tooltip names the switch's current state, while the label beside it always reads the
    // enable text.
    m_scanLoop->setToolTip(tr_(loopOn ? QStringLiteral("启用") : QStringLiteral("禁用")));
    m_scanLoopLabel->setText(tr_(QStringLiteral("启用")));

    {
        const QSignalBlocker quiet(m_threadCount);
        m_threadCount->clear();
        for (int count : m_controller.general().threadCountList())
            m_threadCount->addItem(QString::number(count), count);
    }
    SettingWidgets::selectData(m_threadCount, m_controller.general().threadCountSelectedValue());
    SettingWidgets::selectData(m_theme, m_controller.general().themeMode());
    SettingWidgets::selectData(m_language, m_controller.general().languageCode());
    SettingWidgets::selectData(m_tempUnit, m_controller.general().tempUnit());

    // The stop button exists only while a log is being monitored; its text starts with the
    // progress truncated to an integer, e.g. 42.7 gives "42% " before the translated stop text.
    m_stopLog->setVisible(m_controller.general().isMonitoring());
    m_stopLog->setText(QString::number(int(m_controller.general().monitorProgress())) + QStringLiteral("% ") +
                       tr_(QStringLiteral("停止日志")));
}
