/*
 * Hosts operation content in a frameless, window-modal dialog over the top-level window of the
 * widget it is given. present chooses a centred dialog or a bottom sheet from the window's width
 * at that moment. It then dims the window with a scrim and places the dialog, sliding a bottom
 * sheet up from below. An event filter on the window keeps the scrim and the sheet placed when the
 * window moves or resizes, and the scrim is deleted when the dialog finishes or is destroyed.
 * reject sends the close button and Escape to the close action when one is set, while closeSheet
 * closes directly.
 */
#include "widgets/sheet_frame.h"

#include "ui_text.h"
#include "widgets/sheet_close_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

constexpr int kCornerRadius = 16;
constexpr int kWindowMargin = 24;
constexpr int kHeaderSpacer = 40;
constexpr int kTitleInset = 16;
constexpr int kCloseButtonInset = 16;

// Dims the window behind an open sheet.
class SheetScrim : public QWidget {
public:
    explicit SheetScrim(QWidget *parent) : QWidget(parent) {
        // The scrim only dims and takes no mouse events.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 82)); }
};

} // namespace

SheetFrame::Presentation SheetFrame::presentationFor(int windowWidth) {
    // A width of exactly 768 gives Dialog, and 767 gives BottomSheet.
    return windowWidth >= dialogMinimumWindowWidth ? Presentation::Dialog : Presentation::BottomSheet;
}

SheetFrame::SheetFrame(QWidget *window, const QString &titleKey, QWidget *content, const SheetBounds &bounds)
    : QDialog(window ? window->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_window(window ? window->window() : nullptr), m_content(content), m_titleKey(titleKey), m_bounds(bounds) {
    setWindowModality(Qt::WindowModal);
    // Closing only hides the frame and does not delete it, so the opener keeps the frame and its
    // content.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 16);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, kCloseButtonInset, 0);
    header->setSpacing(0);
    // The 40 px spacer plus the title's 16 px inset mirror the 40 px button and its 16 px right
    // inset.
    header->addSpacing(kHeaderSpacer);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setContentsMargins(kTitleInset, 0, kTitleInset, 0);
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    header->addWidget(m_title, 1);
    m_closeButton = new SheetCloseButton(this);
    header->addWidget(m_closeButton);
    layout->addLayout(header);

    if (m_content) {
        // Reparenting to the frame gives it ownership, so the content is destroyed with the frame.
        m_content->setParent(this);
        layout->addWidget(m_content, 1);
    }

    connect(m_closeButton, &QAbstractButton::clicked, this, &SheetFrame::reject);
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &SheetFrame::retranslate);
    // The scrim's parent is the window, not this frame, so it is deleted explicitly. m_scrim
    // becomes null after that, so the destructor's delete does nothing.
    connect(this, &QDialog::finished, this, [this] { delete m_scrim.data(); });
    if (m_window)
        m_window->installEventFilter(this);
    retranslate();
}

SheetFrame::~SheetFrame() {
    delete m_scrim.data();
}

void SheetFrame::setCloseButtonVisible(bool visible) {
    m_closeButton->setVisible(visible);
}

void SheetFrame::setTitleKey(const QString &titleKey) {
    m_titleKey = titleKey;
    retranslate();
}

void SheetFrame::retranslate() {
    m_title->setText(tr_(m_titleKey));
}

void SheetFrame::reject() {
    // A close action takes over completely, so the sheet stays open unless the action itself calls
    // closeSheet.
    if (m_closeAction)
        m_closeAction();
    else
        closeSheet();
}

void SheetFrame::closeSheet() {
    // Calling done directly bypasses reject, so the close action is not run again.
    QDialog::done(QDialog::Rejected);
}

QRect SheetFrame::targetGeometry() const {
    if (!m_window)
        return geometry();
    const QRect area = m_window->geometry();
    const QSize hint = sizeHint();
    // fit bounds the preferred size to [lowest, highest] and then to the room, so the result never
    // exceeds the room. With bounds 360–760 and room 600, a preferred 900 gives 600. With room 300
    // it gives 300, even though that is below the minimum.
    const auto fit = [](int preferred, int lowest, int highest, int room) {
        return qMax(qMin(lowest, room), qMin(qBound(lowest, preferred, highest), room));
    };
    if (m_presentation == Presentation::Dialog) {
        QRect target(
            0, 0,
            fit(hint.width(), m_bounds.minimum.width(), m_bounds.maximum.width(), area.width() - 2 * kWindowMargin),
            fit(hint.height(), m_bounds.minimum.height(), m_bounds.maximum.height(),
                area.height() - 2 * kWindowMargin));
        // The dialog is centred on the window and keeps a 24 px margin from each of its edges.
        target.moveCenter(area.center());
        return target;
    }
    const int width = qMin(area.width(), m_bounds.maximum.width());
    // A bottom sheet spans the window up to the maximum width and takes at most 90 % of the window
    // height.
    const int height = fit(hint.height(), m_bounds.minimum.height(), m_bounds.maximum.height(), area.height() * 9 / 10);
    // QRect's bottom is top + height − 1, hence the +1. For a window at top 100 and 800 tall, a
    // 600-tall sheet gets top 900 − 600 = 300, flush with the window's bottom.
    return {area.left() + (area.width() - width) / 2, area.bottom() + 1 - height, width, height};
}

void SheetFrame::present() {
    // Without a window, the sheet is presented as a dialog.
    m_presentation = presentationFor(m_window ? m_window->width() : dialogMinimumWindowWidth);
    showScrim();
    const QRect target = targetGeometry();
    if (m_presentation == Presentation::BottomSheet && m_window) {
        // Starts just below the window's bottom edge and slides up into place.
        setGeometry(target.translated(0, target.height()));
        open();
        // The animation is owned by the frame and deletes itself once it finishes.
        auto *slide = new QPropertyAnimation(this, "pos", this);
        slide->setDuration(transitionMs);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->setStartValue(target.topLeft() + QPoint(0, target.height()));
        slide->setEndValue(target.topLeft());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        setGeometry(target);
        open();
    }
    raise();
    activateWindow();
}

void SheetFrame::showScrim() {
    // Only one scrim exists per sheet, so presenting again does not stack another dim layer.
    if (!m_window || m_scrim)
        return;
    m_scrim = new SheetScrim(m_window);
    m_scrim->show();
    m_scrim->raise();
}

bool SheetFrame::eventFilter(QObject *watched, QEvent *event) {
    // The sheet is re-placed only while it is visible. A hidden sheet gets its geometry at the
    // next present.
    if (watched == m_window && isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        if (m_scrim)
            m_scrim->setGeometry(m_window->rect());
        setGeometry(targetGeometry());
    }
    return QDialog::eventFilter(watched, event);
}

void SheetFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(QPen(palette().color(QPalette::Midlight), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath([this] {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
        return outline;
    }());
}

void SheetFrame::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    // Rounded corners without a compositor: a bottom sheet rounds only its top corners.
    QPainterPath shape;
    const QRectF area(rect());
    if (m_presentation == Presentation::BottomSheet) {
        // The rounded rect is extended one radius below the area and clipped back to it, which
        // leaves the bottom corners square.
        shape.addRoundedRect(area.adjusted(0, 0, 0, kCornerRadius), kCornerRadius, kCornerRadius);
        shape = shape.intersected([&] {
            QPainterPath box;
            box.addRect(area);
            return box;
        }());
    } else {
        shape.addRoundedRect(area, kCornerRadius, kCornerRadius);
    }
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}
