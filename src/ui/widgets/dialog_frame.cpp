#include "widgets/dialog_frame.h"

#include "style/app_theme.h"

#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

constexpr int kShadowReach = 16;  // how far the shadow spreads around the dialog
constexpr int kShadowDrop = 4;    // and how much further down than up, as from a light above
constexpr int kShadowAlpha = 120; // at the dialog's edge

QPainterPath roundedRect(const QRectF &rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Lies over the window a dialog opens on: dims it and carries the dialog's shadow. Clicks go through it (the
// dialog is modal, so they reach nothing anyway).
class DialogBackdrop : public QWidget {
public:
    DialogBackdrop(QWidget *host, QDialog *dialog) : QWidget(host), m_dialog(dialog) {
        setObjectName(QStringLiteral("dialogBackdrop"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(host->rect());
        host->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0, 0, 0, DialogFrame::dimAlpha));
        if (!m_dialog || !m_dialog->isVisible())
            return;
        const QRect box(mapFromGlobal(m_dialog->geometry().topLeft()), m_dialog->size());
        painter.drawImage(box.topLeft() - QPoint(kShadowReach, kShadowReach), shadow(box.size()));
    }

private:
    // Darker the nearer it is to the dialog's edge, in one image laid over the dimmed window at once: layer upon
    // layer of faint black would round away to nothing on the dark theme's dark surface.
    static QImage shadow(const QSize &boxSize) {
        QImage image(boxSize + QSize(2 * kShadowReach, 2 * kShadowReach), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Source); // each ring sets its own darkness
        const QRectF box(QPointF(kShadowReach, kShadowReach), QSizeF(boxSize));
        for (int step = kShadowReach; step >= 1; --step) {
            const qreal fade = 1.0 - qreal(step) / (kShadowReach + 1);
            const qreal drop = qMin<qreal>(kShadowDrop * fade, kShadowReach - step);
            painter.fillPath(
                roundedRect(box.adjusted(-step, -step + drop, step, step + drop), DialogFrame::cornerRadius + step),
                QColor(0, 0, 0, qRound(kShadowAlpha * fade * fade)));
        }
        return image;
    }

    QPointer<QDialog> m_dialog;
};

// Paints the dialog's surface and outline before its own painting, keeps its corners round and its backdrop
// where it is.
class DialogDecoration : public QObject {
public:
    explicit DialogDecoration(QDialog *dialog) : QObject(dialog), m_dialog(dialog) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_dialog)
            return false;
        switch (event->type()) {
        case QEvent::Paint:
            paintFrame();
            break;
        case QEvent::Resize:
            m_dialog->setMask(
                QRegion(roundedRect(QRectF(m_dialog->rect()), DialogFrame::cornerRadius).toFillPolygon().toPolygon()));
            updateBackdrop();
            break;
        case QEvent::Move:
            updateBackdrop();
            break;
        case QEvent::Show:
            showBackdrop();
            break;
        case QEvent::Hide:
            delete m_backdrop.data();
            break;
        default:
            break;
        }
        return false;
    }

    ~DialogDecoration() override { delete m_backdrop.data(); }

private:
    void paintFrame() {
        const ColorScheme &scheme = ThemeManager::instance().scheme();
        QPainter painter(m_dialog);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(m_dialog->rect(), scheme.surface);
        // The outline role reads against the surface and against the dimmed window in both themes.
        painter.setPen(QPen(scheme.outline, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            roundedRect(QRectF(m_dialog->rect()).adjusted(0.75, 0.75, -0.75, -0.75), DialogFrame::cornerRadius));
    }

    void showBackdrop() {
        QWidget *parent = m_dialog->parentWidget();
        QWidget *host = parent ? parent->window() : nullptr;
        if (!host || m_backdrop)
            return;
        m_backdrop = new DialogBackdrop(host, m_dialog);
        m_backdrop->show();
        m_backdrop->raise();
    }

    void updateBackdrop() {
        if (m_backdrop)
            m_backdrop->update();
    }

    QDialog *m_dialog;
    QPointer<QWidget> m_backdrop;
};

} // namespace

namespace DialogFrame {

void decorate(QDialog *dialog) {
    dialog->setWindowFlags(dialog->windowFlags() | Qt::FramelessWindowHint);
    dialog->installEventFilter(new DialogDecoration(dialog));
}

} // namespace DialogFrame
