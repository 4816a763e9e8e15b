/*
 * Shows and edits the scan segments of the current farm. redraw reads the farm name and the
 * segment list from the settings view model and rebuilds every row whenever the view model signals
 * the segment-list or current-place region, or the language or theme changes. Each row's tick,
 * text button and delete button call straight into the view model, using the segment text as the
 * key. Adding goes through a dialog that asks validateSegment after each edit and again on OK, so
 * only text that is not refused reaches addNetworkSegment.
 */
#include "compact/scan_network_config_page.h"

#include "compact/compact_widgets.h"
#include "controller/compact/setting_view_model.h"
#include "port/view_regions.h"
#include "style/app_theme.h"
#include "ui_text.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// "新增" for a segment: the text is checked as it is typed, and "确定" takes only a text that passes.
class SegmentInputDialog : public QDialog {
public:
    // The dialog holds a const reference to the view model, so it must not outlive it. Here it
    // lives on the stack of askForSegment.
    SegmentInputDialog(const SettingViewModel &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
        setWindowTitle(tr_(QStringLiteral("新增")));
        auto *layout = new QVBoxLayout(this);
        auto *prompt = new QLabel(tr_(QStringLiteral("请输入新扫描网段")), this);
        layout->addWidget(prompt);
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("segmentField"));
        layout->addWidget(m_field);
        m_error = new QLabel(this);
        m_error->setTextFormat(Qt::PlainText);
        // The error colour is read once, at construction, so a theme change while the dialog is
        // open does not recolour it.
        m_error->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeManager::instance().scheme().error.name()));
        layout->addWidget(m_error);
        auto *buttons = new QDialogButtonBox(this);
        buttons->addButton(tr_(QStringLiteral("取消")), QDialogButtonBox::RejectRole);
        m_ok = buttons->addButton(tr_(QStringLiteral("确定")), QDialogButtonBox::AcceptRole);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // Accepting does not close the dialog by itself. OK runs the check again and accepts only
        // when the text passes; otherwise the dialog stays open and shows the message.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (check())
                accept();
        });
        // textEdited fires only on user edits, so the message tracks the typing. The error label
        // stays empty until the first edit.
        connect(m_field, &QLineEdit::textEdited, this, [this] { check(); });
        setMinimumWidth(320);
    }

    QString text() const { return m_field->text(); }

private:
    // validateSegment returns a message key when it refuses the text, and nothing when the text is
    // acceptable. The key is translated before display, and an empty label means the text passes.
    bool check() {
        const std::optional<QString> refused = m_settings.validateSegment(m_field->text());
        m_error->setText(refused ? tr_(*refused) : QString());
        return !refused;
    }

    const SettingViewModel &m_settings;
    QLineEdit *m_field;
    QLabel *m_error;
    QPushButton *m_ok;
};

} // namespace

ScanNetworkConfigPage::ScanNetworkConfigPage(SettingViewModel &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings) {
    setObjectName(QStringLiteral("scanNetworkConfigPage"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_topBar = new CompactTopBar(this, true);
    QToolButton *add = compactIconButton(QStringLiteral("add"), m_topBar);
    add->setObjectName(QStringLiteral("addSegmentButton"));
    m_topBar->addTrailing(add);
    connect(add, &QToolButton::clicked, this, &ScanNetworkConfigPage::askForSegment);
    connect(m_topBar, &CompactTopBar::backPressed, this, &ScanNetworkConfigPage::backPressed);
    layout->addWidget(m_topBar);

    m_farm = new QLabel(this);
    m_farm->setObjectName(QStringLiteral("segmentFarm"));
    m_farm->setTextFormat(Qt::PlainText);
    m_farm->setContentsMargins(16, 12, 16, 8);
    layout->addWidget(m_farm);

    // Rows are created under the content widget that owns the returned layout.
    m_rowLayout = addScrollingRows(this, layout, 0);
    m_rows = m_rowLayout->parentWidget();

    // A change of current place also triggers a redraw, because both the farm label and the
    // segment list depend on it.
    connect(&m_settings, &SettingViewModel::regionChanged, this, [this](const QString &region) {
        if (region == ViewRegion::networkSegmentList || region == ViewRegion::settingPageCurrentPlace)
            redraw();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &ScanNetworkConfigPage::redraw);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &ScanNetworkConfigPage::redraw);
    redraw();
}

void ScanNetworkConfigPage::redraw() {
    m_topBar->setTitle(tr_(QStringLiteral("扫描网段")));
    const auto place = m_settings.currentPlace();
    // With no current place, the label still shows the prefix, followed by nothing.
    m_farm->setText(tr_(QStringLiteral("场地")) + QStringLiteral(": ") + (place ? place->placeName : QString()));
    clearRows(m_rowLayout);
    const auto segments = m_settings.getCurrentSegment();
    // Both the current-segment record and its list are optional. When either one is missing, the
    // page shows only the farm label over an empty list.
    if (segments && segments->segmentList) {
        for (const Segment &segment : *segments->segmentList) {
            // The segment text is the key for every view-model call from this row. It is copied
            // because the handlers run after the loop ends.
            const QString text = segment.segment;
            auto *row = new QWidget(m_rows);
            row->setObjectName(QStringLiteral("segmentRow"));
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(12, 4, 8, 4);
            auto *enable = new QCheckBox(row);
            // A segment that has no enable value shows unticked.
            enable->setChecked(segment.enable.value_or(false));
            // setChecked above runs before this connection exists, so building the row never calls
            // enableSegment. Only later toggles reach the view model.
            connect(enable, &QCheckBox::toggled, this, [this, text](bool on) { m_settings.enableSegment(text, on); });
            rowLayout->addWidget(enable);
            // A flat button is used instead of a label so the text can be clicked. Pressing it
            // asks the view model to show the address count for that segment.
            auto *label = new QPushButton(text, row);
            label->setFlat(true);
            label->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
            connect(label, &QPushButton::clicked, this, [this, text] { m_settings.showAddressCount(text); });
            rowLayout->addWidget(label, 1);
            QToolButton *remove =
                compactIconButton(QStringLiteral("delete"), row, ThemeManager::instance().scheme().error);
            remove->setObjectName(QStringLiteral("deleteSegmentButton"));
            connect(remove, &QToolButton::clicked, this, [this, text] { m_settings.requestDelNetworkSegment(text); });
            rowLayout->addWidget(remove);
            m_rowLayout->addWidget(row);
            m_rowLayout->addWidget(new ShareDivider(0.9, m_rows));
        }
    }
    m_rowLayout->addStretch(1);
}

void ScanNetworkConfigPage::askForSegment() {
    SegmentInputDialog dialog(m_settings, this);
    // A text that is blank after trimming is not added even if the dialog accepted it. Otherwise
    // the untrimmed text is passed on.
    if (dialog.exec() == QDialog::Accepted && !dialog.text().trimmed().isEmpty())
        m_settings.addNetworkSegment(dialog.text());
}
