/*
 * Shows pool profiles as cards in a vertical scroll list. PoolProfileCard lays out a bold name,
 * the edit, copy and delete icons, and one elided line per field with the password masked; it
 * paints its own rounded outline in theme colours. PoolSettingPage rebuilds every card on each
 * load() from the controller's pool list and wires each card's buttons to the pools sub-controller
 * with a copy of that profile.
 */
#include "setting/pool_setting_page.h"

#include "app/secret_box.h"
#include "controller/pc_setting_controller.h"
#include "port/view_regions.h"
#include "setting/setting_header.h"
#include "setting/setting_widgets.h"
#include "style/app_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kCardSpacing = 10;
constexpr int kCardInset = 16;
constexpr int kCardRadius = 10;

} // namespace

PoolProfileCard::PoolProfileCard(const PoolModel &profile, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("poolCard"));
    auto *layout = new QVBoxLayout(this);
    // The top margin is 10 instead of the 16-pixel inset used on the other three sides.
    layout->setContentsMargins(kCardInset, 10, kCardInset, kCardInset);
    layout->setSpacing(4);

    auto *titleRow = new QHBoxLayout;
    QLabel *name = SettingWidgets::plainLabel(profile.name.value_or(QString()), this);
    name->setObjectName(QStringLiteral("name"));
    QFont font = name->font();
    font.setPixelSize(17);
    font.setBold(true);
    name->setFont(font);
    titleRow->addWidget(name, 1);
    m_edit = SettingWidgets::iconButton(QStringLiteral("edit"), QStringLiteral("primary"), this);
    m_edit->setObjectName(QStringLiteral("editButton"));
    m_copy = SettingWidgets::iconButton(QStringLiteral("copy"), QStringLiteral("primary"), this);
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_delete = SettingWidgets::iconButton(QStringLiteral("delete"), QStringLiteral("error"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    titleRow->addWidget(m_edit);
    titleRow->addWidget(m_copy);
    titleRow->addWidget(m_delete);
    layout->addLayout(titleRow);

    // Each pair holds an object name and the shown text. An absent field shows only its prefix;
    // for example, a missing pool3 gives "Pool 3: ".
    const QList<std::pair<const char *, QString>> fields{
        {"worker", QStringLiteral("Worker: ") + profile.worker.value_or(QString())},
        {"pool1", QStringLiteral("Pool 1: ") + profile.pool1.value_or(QString())},
        {"pool2", QStringLiteral("Pool 2: ") + profile.pool2.value_or(QString())},
        {"pool3", QStringLiteral("Pool 3: ") + profile.pool3.value_or(QString())},
        {"password", QStringLiteral("Password: ") + SecretBox::mask(profile.password.value_or(QString()))},
    };
    for (const auto &[objectName, text] : fields) {
        auto *line = new ElidedLabel(text, this);
        line->setObjectName(QLatin1String(objectName));
        layout->addWidget(line);
    }
    // paintEvent reads the current scheme each time, so a theme change only needs a repaint.
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, qOverload<>(&QWidget::update));
}

void PoolProfileCard::paintEvent(QPaintEvent *) {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(scheme.surface);
    // The half-pixel inset puts the 1-pixel pen on whole pixels, so the outline is not clipped at
    // the widget edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

PoolSettingPage::PoolSettingPage(PcSettingController &controller, QWidget *parent)
    : SettingCategoryPage(parent), m_controller(controller) {
    setObjectName(QStringLiteral("poolSettingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_header = new SettingHeader(QStringLiteral("创建矿池描述"), nullptr, this);
    layout->addWidget(m_header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget(scroll);
    m_cardList = new QVBoxLayout(list);
    m_cardList->setContentsMargins(0, 0, 0, 0);
    m_cardList->setSpacing(kCardSpacing);
    // The trailing stretch keeps the cards packed at the top; load() inserts every card in front
    // of it.
    m_cardList->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false); // setWidget turned it on; the panel shows through
    layout->addWidget(scroll, 1);

    connect(m_header, &SettingHeader::addPressed, this, [this] { m_controller.pools().openPoolSheet(); });
}

QString PoolSettingPage::titleKey() const {
    return QStringLiteral("矿池设置");
}

QString PoolSettingPage::region() const {
    return ViewRegion::poolSetting;
}

void PoolSettingPage::load() {
    m_header->load();
    for (PoolProfileCard *card : std::as_const(m_cards)) {
        // Hiding the card and taking it out of the layout take effect at once, so the old card is
        // gone from view before its deferred deletion.
        card->hide();
        m_cardList->removeWidget(card);
        card->deleteLater(); // the press that asked for this redraw may still be running in it
    }
    m_cards.clear();
    for (const PoolModel &profile : m_controller.pools().poolList()) {
        // Cards are parented to the scroll area's inner widget, the one m_cardList lays out, so
        // they scroll with the content.
        auto *card = new PoolProfileCard(profile, m_cardList->parentWidget());
        connect(card->editButton(), &QToolButton::clicked, this,
                [this, profile] { m_controller.pools().openPoolSheet(profile); });
        connect(card->copyButton(), &QToolButton::clicked, this,
                [this, profile] { m_controller.pools().copyPool(profile); });
        connect(card->deleteButton(), &QToolButton::clicked, this,
                [this, profile] { m_controller.pools().delPool(profile); });
        // Inserting at count() - 1 puts the card just before the stretch, so cards keep list
        // order. With two profiles, the first lands at 0 and the second at 1, leaving the stretch
        // at 2.
        m_cardList->insertWidget(m_cardList->count() - 1, card);
        m_cards << card;
    }
}
