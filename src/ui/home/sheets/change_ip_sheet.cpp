/*
 * Builds the change-IP sheet: a five-field form (segment, mask, gateway, DNS 1, DNS 2) with a
 * gateway checkbox, a four-column machine grid, a listen/stop button with a busy bar, and a save
 * button. Typing writes each field into ChangeIpController's form and marks it touched. The
 * controller's `formErrors` are shown only under touched fields. The controller names a region
 * through PcHomeController's `regionChanged`, and the sheet redraws the inputs, buttons or grid to
 * match. Starting to listen and saving first touch every field, so every error then shows.
 */
#include "home/sheets/change_ip_sheet.h"

#include "controller/change_ip_controller.h"
#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "port/view_regions.h"
#include "style/app_theme.h"
#include "ui_text.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kInset = 20;
constexpr int kFormWidth = 200;
// The label's opacity while listening, when the checkbox is disabled.
constexpr double kDimmedOpacity = 0.38;

// Plain text means addresses and error texts are shown as written and never read as markup.
QLabel *plainLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ChangeIpSheet::ChangeIpSheet(PcHomeController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller.operations().changeIps()) {
    setObjectName(QStringLiteral("changeIpSheetPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, 8, kInset, kInset);
    layout->setSpacing(12);

    m_description = plainLabel(this);
    m_description->setObjectName(QStringLiteral("changeIpDescription"));
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // Two lines whatever it says: another text when listening starts or ends never moves the form and buttons.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 2);
    layout->addWidget(m_description);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(16);
    layout->addLayout(middle, 1);

    auto *form = new QWidget(this);
    form->setFixedWidth(kFormWidth);
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(4);
    // Fields join the form layout in call order, so the checkbox row falls between segment and
    // mask.
    addField(Segment, form, QStringLiteral("changeIpSegmentField"));
    auto *manualRow = new QHBoxLayout;
    m_manual = new QCheckBox(form);
    m_manual->setObjectName(QStringLiteral("changeIpManualBox"));
    m_manualLabel = plainLabel(form);
    m_manualLabel->setBuddy(m_manual);
    // The effect dims the label together with the disabled box; `redrawInputs` sets its opacity.
    m_manualDim = new QGraphicsOpacityEffect(m_manualLabel);
    m_manualLabel->setGraphicsEffect(m_manualDim);
    manualRow->addWidget(m_manual);
    manualRow->addWidget(m_manualLabel, 1);
    formLayout->addSpacing(6);
    formLayout->addLayout(manualRow);
    formLayout->addSpacing(6);
    addField(Mask, form, QStringLiteral("changeIpMaskField"));
    addField(Gateway, form, QStringLiteral("changeIpGatewayField"));
    addField(Dns1, form, QStringLiteral("changeIpDns1Field"));
    addField(Dns2, form, QStringLiteral("changeIpDns2Field"));
    formLayout->addStretch(1);
    middle->addWidget(form);

    // Four columns: order, current address, LED and target address, filled by `redrawGrid`.
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("changeIpGrid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    middle->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    m_listen = new QPushButton(this);
    m_listen->setObjectName(QStringLiteral("changeIpListenButton"));
    m_listen->setCursor(Qt::PointingHandCursor);
    m_spinner = new QProgressBar(this);
    // A range of 0 to 0 makes the bar an endless busy indicator.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(36, 6);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("changeIpSaveButton"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setMinimumWidth(120);
    buttons->addWidget(m_listen);
    buttons->addWidget(m_spinner);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // The box writes straight to the controller. `redrawInputs` blocks this signal when it sets
    // the box from the controller, so the value is not echoed back.
    connect(m_manual, &QCheckBox::toggled, &m_controller, &ChangeIpController::setUseDefaultMachineGateway);
    // One button toggles: while listening it stops. Otherwise every field is marked touched first,
    // so all errors show, and then listening starts.
    connect(m_listen, &QPushButton::clicked, this, [this] {
        if (m_controller.isListening()) {
            m_controller.changeIpListenStop();
            return;
        }
        touchAll();
        m_controller.changeIpListenStart();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        touchAll();
        m_controller.changeIpSave();
    });
    // Only these three regions concern the sheet; any other region is ignored.
    connect(&controller, &PcHomeController::regionChanged, this, [this](const QString &region) {
        if (region == ViewRegion::changeIpInputs)
            redrawInputs();
        else if (region == ViewRegion::changeIpButtons)
            redrawButtons();
        else if (region == ViewRegion::changeIpGrid)
            redrawGrid();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &ChangeIpSheet::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &ChangeIpSheet::applyStyle);
    // The style comes first so the message colour is set before `retranslate` fills and redraws
    // everything.
    applyStyle();
    retranslate();
}

// Fills the field slot at index, whose position decides which form member its edits go to. The
// label, edit and hidden message are added under each other. `textEdited` fires only for typing,
// so `setText` in `redrawInputs` neither marks a field touched nor writes the form.
void ChangeIpSheet::addField(FieldIndex index, QWidget *form, const QString &objectName) {
    Field &field = m_fields[index];
    field.label = plainLabel(form);
    field.edit = new QLineEdit(form);
    field.edit->setObjectName(objectName);
    field.message = plainLabel(form);
    field.message->setWordWrap(true);
    field.message->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // Each message has its room whether it shows or not (two lines under the range, one under the others): a
    // message that comes as the operator types never makes the sheet taller and moves the buttons under the pointer.
    field.message->setFixedHeight(field.message->fontMetrics().lineSpacing() * (index == Segment ? 2 : 1) + 2);
    // Retaining size when hidden is what keeps the message's fixed height in the layout.
    QSizePolicy keepRoom = field.message->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    field.message->setSizePolicy(keepRoom);
    field.message->hide();
    form->layout()->addWidget(field.label);
    form->layout()->addWidget(field.edit);
    form->layout()->addWidget(field.message);
    connect(field.edit, &QLineEdit::textEdited, this, [this, index](const QString &text) { onEdited(index, text); });
}

// Writes the text into the matching member of the controller's form, marks that field touched,
// then re-checks every message. `FieldCount` is not a field and returns before anything is
// indexed.
void ChangeIpSheet::onEdited(FieldIndex index, const QString &text) {
    switch (index) {
    case Segment:
        m_controller.form().segment = text;
        break;
    case Mask:
        m_controller.form().mask = text;
        break;
    case Gateway:
        m_controller.form().gateway = text;
        break;
    case Dns1:
        m_controller.form().dns1 = text;
        break;
    case Dns2:
        m_controller.form().dns2 = text;
        break;
    case FieldCount:
        return;
    }
    m_fields[index].touched = true;
    showMessages();
}

void ChangeIpSheet::touchAll() {
    for (Field &field : m_fields)
        field.touched = true;
    showMessages();
}

// Errors are read again from the controller on each call and lined up in field order. A message
// shows only if its field is touched and has an error. For example, an untouched mask with an
// error stays hidden until the operator types in it. Hidden messages get empty text.
void ChangeIpSheet::showMessages() {
    const ChangeIpForm::Errors found = m_controller.formErrors();
    const std::optional<QString> errors[FieldCount] = {found.segment, found.mask, found.gateway, found.dns1,
                                                       found.dns2};
    for (int index = 0; index < FieldCount; ++index) {
        const Field &field = m_fields[index];
        const bool shown = field.touched && errors[index].has_value();
        field.message->setText(shown ? tr_(*errors[index]) : QString());
        field.message->setVisible(shown);
    }
}

// Each field's text is set only when it differs, so a field the operator is typing in keeps its
// cursor. The segment is editable as `segmentEditable` says. The other four follow
// `manualFieldsEditable`.
void ChangeIpSheet::redrawInputs() {
    const ChangeIpForm &form = m_controller.form();
    const QString values[FieldCount] = {form.segment, form.mask, form.gateway, form.dns1, form.dns2};
    for (int index = 0; index < FieldCount; ++index) {
        Field &field = m_fields[index];
        if (field.edit->text() != values[index])
            field.edit->setText(values[index]);
        field.edit->setReadOnly(index == Segment ? !m_controller.segmentEditable()
                                                 : !m_controller.manualFieldsEditable());
    }
    if (m_controller.form().segment.isEmpty())
        m_fields[Segment].touched = false; // emptied after a save: a fresh form, no message yet
    {
        // Blocks `toggled` for this scope only, so syncing the box from the controller does not
        // call the controller back.
        const QSignalBlocker quiet(m_manual);
        m_manual->setChecked(m_controller.useDefaultMachineGateway());
    }
    // While listening, the box is disabled and its label dimmed.
    m_manual->setEnabled(!m_controller.isListening());
    m_manualDim->setOpacity(m_controller.isListening() ? kDimmedOpacity : 1.0);
    // Messages are recomputed because redrawn values may have changed the errors.
    showMessages();
}

QString ChangeIpSheet::descriptionKey() const {
    // "Is monitoring LED status" only while the listeners run; before and after, what the operator does next.
    if (m_controller.isListening())
        return QStringLiteral("更换IP描述");
    // Without a listen button, one key applies. Otherwise the key depends on whether any row in
    // the list has an order.
    if (!m_controller.showsListenButton())
        return QStringLiteral("填写新的IP地址后点击保存");
    const QList<ChangeIpModel> &rows = m_controller.changeIpList();
    const bool numbered = std::any_of(rows.cbegin(), rows.cend(), [](const ChangeIpModel &row) { return row.order; });
    return numbered ? QStringLiteral("已按亮灯顺序编号, 点击保存更改这些机器的IP")
                    : QStringLiteral("填写网段后点击开始监听, 再按编号顺序逐台打开机器的LED");
}

void ChangeIpSheet::redrawDescription() {
    m_description->setText(tr_(descriptionKey()));
}

// The description depends on listening, so it is redrawn with the buttons. The spinner shows only
// while listening and while the listen button is shown.
void ChangeIpSheet::redrawButtons() {
    redrawDescription();
    const bool listening = m_controller.isListening();
    m_listen->setVisible(m_controller.showsListenButton());
    m_listen->setText(tr_(listening ? QStringLiteral("停止") : QStringLiteral("开始监听")));
    m_spinner->setVisible(listening && m_controller.showsListenButton());
}

// Rebuilds every cell from the controller's list. `setRowCount` trims extra rows, and `setItem`
// replaces each old item. A row without an order or a target address gets an empty cell.
void ChangeIpSheet::redrawGrid() {
    redrawDescription();
    const QList<ChangeIpModel> &rows = m_controller.changeIpList();
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const ChangeIpModel &row = rows[r];
        const QString cells[] = {row.order ? QString::number(*row.order) : QString(), row.ip, row.led,
                                 row.targetIp.value_or(QString())};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Only the current address is there to be selected and copied.
            item->setFlags(c == 1 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
            m_grid->setItem(r, c, item);
        }
    }
}

// The DNS labels and the LED column title stay untranslated. All three regions are redrawn because
// each holds translated text.
void ChangeIpSheet::retranslate() {
    const QString labels[FieldCount] = {tr_(QStringLiteral("网段")), tr_(QStringLiteral("掩码")),
                                        tr_(QStringLiteral("网关")), QStringLiteral("DNS 1"), QStringLiteral("DNS 2")};
    for (int index = 0; index < FieldCount; ++index)
        m_fields[index].label->setText(labels[index]);
    m_manualLabel->setText(tr_(QStringLiteral("使用默认机器网关")));
    m_grid->setHorizontalHeaderLabels({tr_(QStringLiteral("序号")), tr_(QStringLiteral("当前IP")),
                                       QStringLiteral("LED"), tr_(QStringLiteral("目标IP"))});
    m_save->setText(tr_(QStringLiteral("保存")));
    redrawInputs();
    redrawButtons();
    redrawGrid();
}

// Every field message takes the theme's error colour. This runs at construction and on each theme
// change.
void ChangeIpSheet::applyStyle() {
    const QString color = QStringLiteral("color: %1;").arg(ThemeManager::instance().scheme().error.name());
    for (const Field &field : m_fields)
        field.message->setStyleSheet(color);
}
