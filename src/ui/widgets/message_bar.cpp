/*
 * Shows one message at a time in a rounded bar near the bottom of its parent window, with an
 * optional action button and a close button. showMessage first runs the closed callback of the
 * message it replaces, then restyles the texts from the current colour scheme, places the bar and
 * starts the hide timer. The timer, the close button and the action all go through hide, and
 * hideEvent runs the pending closed callback. An event filter on the window re-places the bar when
 * the window is resized.
 */
#include "widgets/message_bar.h"

#include "style/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
constexpr int kBottomMargin = 24;
constexpr int kMaxWidth = 800;
} // namespace

MessageBar::MessageBar(QWidget *window) : QWidget(window) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 8, 8);
    layout->setSpacing(12);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText); // messages may carry what miners sent
    layout->addWidget(m_label, 1);
    m_actionButton = new QPushButton(this);
    m_actionButton->setFlat(true);
    m_actionButton->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_actionButton);
    m_closeButton = new QPushButton(QStringLiteral("✕"), this);
    m_closeButton->setObjectName(QStringLiteral("messageBarClose"));
    m_closeButton->setFlat(true);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_closeButton);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::hide);

    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(displayMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    // The bar hides before the action runs, so the closed callback, run from hideEvent, comes
    // first. The action is copied out beforehand, so it still runs whole even if it calls
    // showMessage and replaces m_action.
    connect(m_actionButton, &QPushButton::clicked, this, [this] {
        hide();
        if (auto action = m_action)
            action();
    });
    if (window)
        window->installEventFilter(this);
    hide();
}

QString MessageBar::text() const {
    return m_label->text();
}

void MessageBar::showMessage(const QString &text, const QString &actionLabel, std::function<void()> action,
                             std::function<void()> closed) {
    runClosed(); // the message shown so far goes
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.inverseOnSurface.name()));
    m_actionButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent; font-weight: bold; }")
            .arg(scheme.inversePrimary.name()));
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }")
                                     .arg(scheme.inverseOnSurface.name()));
    m_label->setText(text);
    m_action = std::move(action);
    m_closed = std::move(closed);
    m_actionButton->setText(actionLabel);
    // An empty action label hides the button, so the label takes the freed width.
    m_actionButton->setVisible(!actionLabel.isEmpty());
    place();
    show();
    raise();
    // A message with an action stays long enough to reach its button.
    m_hideTimer.start(actionLabel.isEmpty() ? displayMs : actionDisplayMs);
}

void MessageBar::place() {
    QWidget *window = parentWidget();
    if (!window)
        return;
    // A 1000-wide window gives qMin(800, 952) = 800. A 500-wide one gives 452, centred with 24 px
    // on each side.
    const int width = qMin(kMaxWidth, window->width() - 2 * kBottomMargin);
    // The height follows the wrapped label at that width when the layout reports height-for-width,
    // otherwise the size hint, and is never below 48. The bar's bottom edge sits 24 px above the
    // window's bottom.
    const int height =
        qMax(48, layout()->heightForWidth(width) > 0 ? layout()->heightForWidth(width) : sizeHint().height());
    setGeometry((window->width() - width) / 2, window->height() - kBottomMargin - height, width, height);
}

void MessageBar::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    runClosed();
}

void MessageBar::runClosed() {
    // std::exchange empties m_closed before the call, so a hide or showMessage triggered by the
    // callback cannot run it a second time.
    if (auto closed = std::exchange(m_closed, {}))
        closed();
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event) {
    // Only a visible bar is re-placed. A hidden one is placed again by its next showMessage.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void MessageBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    // The fill colour is read from the scheme on every paint, so it follows the theme in effect at
    // that moment.
    painter.fillPath(shape, ThemeManager::instance().scheme().inverseSurface);
}
