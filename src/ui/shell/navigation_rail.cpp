/*
 * Draws the desktop layout's left rail from a list of destinations. Each destination gets a
 * hand-painted, checkable, auto-exclusive button, showing an icon inside a pill above a label.
 * Below them come a divider and the shop and help tool buttons. Clicks are turned into
 * destinationChosen with the button's position in the list, or into shopPressed or helpPressed.
 * m_selected, which decides whether the home panel is painted, changes only through
 * setSelectedIndex, not on a click. Labels follow the language singleton's change signal and icons
 * follow the theme's.
 */
#include "shell/navigation_rail.h"

#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"

#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Button geometry: a 56 × 32 pill at the top holds a centred 24-pixel icon, and the label begins 4
// below the pill.
constexpr int kIndicatorWidth = 56;
constexpr int kIndicatorHeight = 32;
constexpr int kIconSize = 24;
constexpr int kLabelGap = 4;
constexpr int kSpaceBelowLabel = 10;
constexpr int kPanelRadius = 13;
constexpr int kDividerWidth = 60;
} // namespace

RailDestinationButton::RailDestinationButton(const PcDestination &destination, QWidget *parent)
    : QAbstractButton(parent), m_destination(destination) {
    setCheckable(true);
    // Auto-exclusive among buttons with the same parent, so checking one destination unchecks the
    // one checked before it; the shop and help tool buttons are not checkable and stay out of
    // this.
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a click does not give the button focus, so the focus tint appears during
    // keyboard navigation.
    setFocusPolicy(Qt::TabFocus);
}

// The width is whichever is larger: the pill plus 16, or the 12-pixel label plus 8. For example, a
// label 100 wide gives 108, and a short one gives 72. The height stacks the pill, the gap, one
// label line and the space below.
QSize RailDestinationButton::sizeHint() const {
    QFont labelFont = font();
    labelFont.setPixelSize(12);
    const QFontMetrics metrics(labelFont);
    return {qMax(kIndicatorWidth + 16, metrics.horizontalAdvance(text()) + 8),
            kIndicatorHeight + kLabelGap + metrics.height() + kSpaceBelowLabel};
}

// Hover is tracked here because paintEvent draws the tint itself; update() repaints at once so the
// tint appears and disappears with the pointer.
void RailDestinationButton::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RailDestinationButton::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RailDestinationButton::paintEvent(QPaintEvent *) {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF pill((width() - kIndicatorWidth) / 2.0, 0, kIndicatorWidth, kIndicatorHeight);
    // A selected button gets the full container colour; hover or keyboard focus alone gets the
    // same colour at 45% opacity.
    if (isChecked() || m_hovered || hasFocus()) {
        QColor fill = scheme.primaryContainer;
        if (!isChecked())
            fill.setAlphaF(0.45F);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(pill, kIndicatorHeight / 2.0, kIndicatorHeight / 2.0);
    }
    const QColor foreground = isChecked() ? scheme.onSurface : scheme.onSurfaceVariant;
    const QString iconName = isChecked() ? m_destination.selectedIcon : m_destination.icon;
    // The icon is centred in the pill. It uses the selected or plain icon name according to the
    // check state, is tinted with the label colour, and is rendered at the screen's pixel ratio so
    // it stays sharp.
    painter.drawPixmap(QPointF(pill.center().x() - kIconSize / 2.0, pill.center().y() - kIconSize / 2.0),
                       IconLibrary::pixmap(iconName, kIconSize, foreground, devicePixelRatioF()));

    QFont labelFont = font();
    labelFont.setPixelSize(12);
    labelFont.setBold(isChecked());
    painter.setFont(labelFont);
    painter.setPen(foreground);
    // The label starts at 36 (pill 32 + gap 4) and is centred across the whole button width.
    const int labelTop = kIndicatorHeight + kLabelGap;
    painter.drawText(QRect(0, labelTop, width(), QFontMetrics(labelFont).height()), Qt::AlignHCenter | Qt::AlignTop,
                     text());
}

NavigationRail::NavigationRail(const QList<PcDestination> &destinations, QWidget *parent) : QWidget(parent) {
    setMinimumWidth(minimumRailWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 5 + 8, 8, 16);
    layout->setSpacing(4);
    for (int index = 0; index < destinations.size(); ++index) {
        auto *button = new RailDestinationButton(destinations.at(index), this);
        // index is captured by value, so each button reports its own position in the given
        // destinations list.
        connect(button, &QAbstractButton::clicked, this, [this, index] { emit destinationChosen(index); });
        layout->addWidget(button, 0, Qt::AlignHCenter);
        m_destinations.append(button);
    }
    // The stretch pushes the divider and the two tool buttons down to the bottom of the rail.
    layout->addStretch(1);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedWidth(kDividerWidth);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider, 0, Qt::AlignHCenter);
    layout->addSpacing(15);

    const auto makeButton = [this](const char *objectName) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(objectName));
        button->setAutoRaise(true);
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setFixedSize(40, 40);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    m_shop = makeButton("shopButton");
    m_help = makeButton("helpButton");
    layout->addWidget(m_shop, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(m_help, 0, Qt::AlignHCenter);
    connect(m_shop, &QToolButton::clicked, this, &NavigationRail::shopPressed);
    connect(m_help, &QToolButton::clicked, this, &NavigationRail::helpPressed);

    // These calls need the buttons to exist first. The first destination is checked, and labels
    // and icons are filled in before the first show; retranslate and refreshIcons run again on
    // each language or theme change.
    setSelectedIndex(0);
    retranslate();
    refreshIcons();
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &NavigationRail::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &NavigationRail::refreshIcons);
}

// An index outside the buttons, such as -1, is still stored for paintEvent, but every button's
// check state is left as it was.
void NavigationRail::setSelectedIndex(int index) {
    m_selected = index;
    if (index >= 0 && index < m_destinations.size())
        m_destinations.at(index)->setChecked(true);
    update();
}

void NavigationRail::retranslate() {
    for (RailDestinationButton *button : std::as_const(m_destinations)) {
        // labelKey is the untranslated label, so each language change translates from the key
        // rather than from the previous translation. updateGeometry lets the layout pick up the
        // new label width from sizeHint.
        button->setText(tr_(button->labelKey()));
        button->setAccessibleName(button->text());
        button->updateGeometry();
    }
    m_shop->setToolTip(tr_(QStringLiteral("商店")));
    m_shop->setAccessibleName(m_shop->toolTip());
    m_help->setToolTip(tr_(QStringLiteral("帮助")));
    m_help->setAccessibleName(m_help->toolTip());
}

void NavigationRail::refreshIcons() {
    const QColor color = ThemeManager::instance().scheme().onSurfaceVariant;
    m_shop->setIcon(IconLibrary::icon(QStringLiteral("shop"), color));
    m_help->setIcon(IconLibrary::icon(QStringLiteral("help"), color));
    update();
}

// Only the home destination gets the panel. On the other destinations nothing is painted here, and
// the navigator page's one-pixel divider separates the rail from the page instead.
void NavigationRail::paintEvent(QPaintEvent *) {
    if (m_selected != PcNavigatorController::homeDestination)
        return;
    // On the home page the rail sits on a panel in the surface-variant colour.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The panel is inset 4 horizontally and 8 vertically from the rail's edges, with corners of
    // radius 13.
    panel.addRoundedRect(QRectF(rect()).adjusted(4, 8, -4, -8), kPanelRadius, kPanelRadius);
    painter.fillPath(panel, AppColors::surfaceVariant(ThemeManager::instance().scheme()));
}
