/*
 * Draws one machine record as a clickable card. It holds a tick box that shows only in selection
 * mode, the IP as a heading with a chevron, a divider, and the rate, temperature and fan-speed
 * lines. A left-button release inside the card emits opened() with the record, a context menu
 * emits menuRequested() with the record's id, and a user toggling the tick emits tickChanged().
 * The texts and colours are set once at construction and again on each language or theme change.
 */
#include "compact/machine_card.h"

#include "compact/compact_widgets.h"
#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // what the miners send is shown as text, never as markup
    return label;
}

} // namespace

MachineCard::MachineCard(const MachineLogModel &record, QWidget *parent) : QFrame(parent), m_record(record) {
    setObjectName(QStringLiteral("machineCard"));
    setCursor(Qt::PointingHandCursor);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->setSpacing(8);
    m_tick = new QCheckBox(this);
    m_tick->setObjectName(QStringLiteral("cardTick"));
    m_tick->setVisible(false);
    outer->addWidget(m_tick, 0, Qt::AlignVCenter);
    // Only user toggles reach tickChanged(); setTicked() blocks this signal.
    connect(m_tick, &QCheckBox::toggled, this, [this](bool on) { emit tickChanged(recordId(), on); });

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    m_ip = plainLabel(this);
    m_ip->setObjectName(QStringLiteral("cardIp"));
    QFont ipFont = m_ip->font();
    ipFont.setPixelSize(17);
    ipFont.setBold(true);
    m_ip->setFont(ipFont);
    // A record without an IP shows an empty heading.
    m_ip->setText(m_record.ip.value_or(QString()));
    head->addWidget(m_ip, 1);
    m_chevron = new QLabel(this);
    head->addWidget(m_chevron);
    column->addLayout(head);
    // The divider is a bare widget that paints its palette's Window colour; applyTheme() sets that
    // colour.
    m_divider = new QWidget(this);
    m_divider->setFixedHeight(1);
    m_divider->setAutoFillBackground(true);
    column->addWidget(m_divider);
    m_hashRate = plainLabel(this);
    m_temperature = plainLabel(this);
    m_fanSpeed = plainLabel(this);
    for (QLabel *line : {m_hashRate, m_temperature, m_fanSpeed})
        column->addWidget(line);
    outer->addLayout(column, 1);

    // Both are run once here, before the connections, so the card is complete before its first
    // change.
    retranslate();
    applyTheme();
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &MachineCard::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &MachineCard::applyTheme);
}

void MachineCard::retranslate() {
    const QString colon = QStringLiteral(":");
    // Records hold the real-time rate in TH/s (the miner's GH/s divided by 1000).
    m_hashRate->setText(tr_(QStringLiteral("当前算力")) + colon + m_record.ghsspd.value_or(QString()) +
                        QStringLiteral(" TH/s"));
    // A missing value leaves the unit in place, so a card with no temperature ends in ": ℃". A
    // missing fan speed shows "0".
    m_temperature->setText(tr_(QStringLiteral("当前温度")) + colon + m_record.temp.value_or(QString()) +
                           QStringLiteral(" ℃"));
    m_fanSpeed->setText(tr_(QStringLiteral("当前转速")) + colon + m_record.fanr.value_or(QStringLiteral("0")));
}

void MachineCard::applyTheme() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    // The object-name selector confines the frame style to this card. The QLabel rule keeps the
    // labels from drawing their own background or border inside it.
    setStyleSheet(QStringLiteral("QFrame#machineCard { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                 "QFrame#machineCard QLabel { color: %3; background: transparent; border: none; }")
                      .arg(scheme.surface.name(), scheme.outlineVariant.name(), scheme.onSurface.name()));
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::Window, CompactStyle::dividerColor());
    m_divider->setPalette(dividerPalette);
    m_chevron->setPixmap(
        IconLibrary::pixmap(QStringLiteral("chevron_right"), 20, CompactStyle::iconColor(), devicePixelRatioF()));
}

void MachineCard::setSelectable(bool selectable) {
    m_tick->setVisible(selectable);
}

void MachineCard::setTicked(bool ticked) {
    // The blocker stops toggled(), so a programmatic tick emits no tickChanged().
    const QSignalBlocker quiet(m_tick);
    m_tick->setChecked(ticked);
}

bool MachineCard::isTicked() const {
    return m_tick->isChecked();
}

void MachineCard::mouseReleaseEvent(QMouseEvent *event) {
    // A press dragged outside the card and released there does not open it; the event still goes
    // on to QFrame.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit opened(m_record);
    QFrame::mouseReleaseEvent(event);
}

void MachineCard::contextMenuEvent(QContextMenuEvent *event) {
    // The global position is passed on so the receiver can place its menu at the pointer.
    emit menuRequested(recordId(), event->globalPos());
}
