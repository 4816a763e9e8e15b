/*
 * Builds the change-pool sheet: a row of two radio buttons for how the worker name is formed, a
 * scrolling column of PoolCard widgets, and a save button. PoolCard paints its own rounded border,
 * thicker and in the secondary colour while selected, and emits clicked on a left-button release
 * inside itself. The sheet keeps no choice of its own: redraw reads the work type, the pools and
 * the selected id from ChangePoolController, and clicks go straight back to it. redraw runs on
 * retranslate and whenever the home controller reports the change-pool region changed.
 */
#include "home/sheets/change_pool_sheet.h"

#include "app/secret_box.h"
#include "controller/change_pool_controller.h"
#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "port/view_regions.h"
#include "style/app_theme.h"
#include "ui_text.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kInset = 20;
constexpr int kCardRadius = 8;
constexpr int kCardInset = 14;
constexpr int kNamePixelSize = 18;

// Plain text so that operator-entered names and pool addresses are never read as rich text, and
// word wrap so that a long address wraps inside the card instead of widening it.
QLabel *plainLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

PoolCard::PoolCard(const PoolModel &profile, QWidget *parent) : QFrame(parent), m_profile(profile) {
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kCardInset, kCardInset, kCardInset, kCardInset);
    layout->setSpacing(4);
    // A profile with no name still gets its label, just empty, so every card has the same rows.
    QLabel *name = plainLabel(profile.name.value_or(QString()), this);
    name->setObjectName(QStringLiteral("name"));
    QFont font = name->font();
    font.setPixelSize(kNamePixelSize);
    font.setBold(true);
    name->setFont(font);
    layout->addWidget(name);
    // Each label gets one of these object names, so tests can find a card's rows by name.
    const QList<std::pair<const char *, QString>> fields{
        {"worker", QStringLiteral("Worker: ") + profile.worker.value_or(QString())},
        {"pool1", QStringLiteral("Pool 1: ") + profile.pool1.value_or(QString())},
        {"pool2", QStringLiteral("Pool 2: ") + profile.pool2.value_or(QString())},
        {"pool3", QStringLiteral("Pool 3: ") + profile.pool3.value_or(QString())},
        // Never in clear on screen.
        {"password", QStringLiteral("Password: ") + SecretBox::mask(profile.password.value_or(QString()))},
    };
    for (const auto &[objectName, text] : fields) {
        QLabel *label = plainLabel(text, this);
        label->setObjectName(QLatin1String(objectName));
        layout->addWidget(label);
    }
    // Border and fill colours are read from the scheme at paint time, so a theme change only needs
    // a repaint; qOverload picks the argument-less update slot.
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, qOverload<>(&QWidget::update));
}

// An unchanged state returns early, so redraw's pass over every card repaints only the cards whose
// selection really changed.
void PoolCard::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QColor PoolCard::borderColor() const {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    return m_selected ? scheme.secondary : scheme.outlineVariant;
}

void PoolCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(borderColor());
    pen.setWidthF(borderWidth());
    // A width of 0 with a cosmetic pen draws a one-pixel hairline; the selected 1.5 px border
    // scales like any other shape.
    pen.setCosmetic(!m_selected);
    painter.setPen(pen);
    painter.setBrush(ThemeManager::instance().scheme().surface);
    // The rectangle is pulled in by half the pen width so the stroke stays inside the widget: 0.75
    // px per side while selected, 0.5 px for the hairline.
    const qreal half = m_selected ? selectedBorderWidth / 2 : 0.5;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kCardRadius, kCardRadius);
}

void PoolCard::mouseReleaseEvent(QMouseEvent *event) {
    // Only a release still inside the card counts, so pressing and then dragging off it selects
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}

ChangePoolSheet::ChangePoolSheet(PcHomeController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller.operations().changePools()) {
    setObjectName(QStringLiteral("changePoolSheetPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, 12, kInset, kInset);
    layout->setSpacing(12);

    // A radio button's text is part of it, so tapping the text selects the choice too.
    auto *workRow = new QHBoxLayout;
    m_workFormatLabel = plainLabel(QString(), this);
    m_workFormatLabel->setWordWrap(false);
    m_workerWithAddress = new QRadioButton(this);
    m_workerAlone = new QRadioButton(this);
    m_workTypes = new QButtonGroup(this);
    // The ids 1 and 2 are the work-type values: idClicked passes them to setWorkType, and redraw
    // maps workType back to a button with them.
    m_workTypes->addButton(m_workerWithAddress, 1);
    m_workTypes->addButton(m_workerAlone, 2);
    workRow->addWidget(m_workFormatLabel);
    workRow->addWidget(m_workerWithAddress);
    workRow->addWidget(m_workerAlone);
    workRow->addStretch(1);
    layout->addLayout(workRow);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With widgetResizable the list takes the viewport's width, so cards never scroll sideways and
    // their labels wrap instead.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    m_cardList = new QVBoxLayout(list);
    m_cardList->setContentsMargins(0, 0, 0, 0);
    m_cardList->setSpacing(10);
    // This closing stretch keeps the cards packed at the top; rebuildCards inserts every card
    // above it.
    m_cardList->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("changePoolButton"));
    m_save->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // idClicked fires on user clicks only, and redraw also blocks the group's signals, so checking
    // a button from the controller never loops back into setWorkType.
    connect(m_workTypes, &QButtonGroup::idClicked, &m_controller, &ChangePoolController::setWorkType);
    connect(m_save, &QPushButton::clicked, &m_controller, &ChangePoolController::changePool);
    connect(&controller, &PcHomeController::regionChanged, this, [this](const QString &region) {
        if (region == ViewRegion::changePoolSheet)
            redraw();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &ChangePoolSheet::retranslate);
    // retranslate ends in redraw, so this call also fills in the cards and the button text the
    // first time.
    retranslate();
}

void ChangePoolSheet::redraw() {
    // A work type other than 1 or 2 finds no button and leaves the radio buttons as they are.
    if (QAbstractButton *choice = m_workTypes->button(m_controller.workType())) {
        const QSignalBlocker quiet(m_workTypes);
        choice->setChecked(true);
    }
    const QList<PoolModel> pools = m_controller.pools();
    // Example: clicking a card changes only the selected id, the list compares equal, the cards
    // stay and only their borders change.
    if (pools != m_shownPools)
        rebuildCards(pools); // only when the list changed, so a selection keeps the scroll position
    // The empty-id check keeps a profile without an id from showing as selected while nothing is
    // selected, since both would be empty strings.
    for (PoolCard *card : std::as_const(m_cards))
        card->setSelected(card->profile().id.value_or(QString()) == m_controller.selectPoolId() &&
                          !m_controller.selectPoolId().isEmpty());
    // With no profiles the button reads as creating a pool rather than saving.
    m_save->setText(tr_(pools.isEmpty() ? QStringLiteral("新建矿池") : QStringLiteral("保存")));
}

void ChangePoolSheet::rebuildCards(const QList<PoolModel> &pools) {
    // Deleting the old cards also takes them out of the layout, leaving only the stretch.
    qDeleteAll(m_cards);
    m_cards.clear();
    for (const PoolModel &profile : pools) {
        auto *card = new PoolCard(profile, m_cardList->parentWidget());
        // The profile is captured by value, so a click hands the controller the profile as it was
        // when the card was built.
        connect(card, &PoolCard::clicked, this, [this, profile] { m_controller.selectPool(profile); });
        // Example: with only the stretch, count is 1 and the first card goes to index 0; with two
        // cards, count is 3 and the third goes to index 2, still above the stretch.
        m_cardList->insertWidget(m_cardList->count() - 1, card); // above the closing stretch
        m_cards << card;
    }
    m_shownPools = pools;
}

void ChangePoolSheet::retranslate() {
    m_workFormatLabel->setText(tr_(QStringLiteral("矿工号拼接形式")));
    m_workerWithAddress->setText(tr_(QStringLiteral("矿工号1")));
    m_workerAlone->setText(tr_(QStringLiteral("矿工号2")));
    redraw();
}
