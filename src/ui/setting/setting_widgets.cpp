/*
 * Implements the shared settings helpers: factories for a plain-text label, an auto-raised icon
 * button that recolours itself on each theme change, and a left-packed row of widgets, plus a
 * combo-box selection that runs no handlers. ElidedLabel stores the full text apart from what it
 * shows. It reports its size from that text and cuts the shown line again whenever the text or its
 * width changes.
 */
#include "setting/setting_widgets.h"

#include "style/app_theme.h"
#include "style/icon_library.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

namespace SettingWidgets {

QLabel *plainLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // PlainText keeps operator text such as names from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QToolButton *iconButton(const QString &iconName, const QString &role, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(20, 20));
    const auto tint = [button, iconName, role] {
        const ColorScheme &scheme = ThemeManager::instance().scheme();
        // Any role other than "error" or "primary" gets onSurfaceVariant.
        const QColor color = role == QLatin1String("error")     ? scheme.error
                             : role == QLatin1String("primary") ? scheme.primary
                                                                : scheme.onSurfaceVariant;
        button->setIcon(IconLibrary::icon(iconName, color));
    };
    tint();
    // The button is the connection's context, so the tint stops running once the button is
    // deleted.
    QObject::connect(&ThemeManager::instance(), &ThemeManager::changed, button, tint);
    return button;
}

QWidget *widgetRow(const QList<QWidget *> &widgets, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget *widget : widgets) {
        // Each widget is reparented to the row; the list must hold no null entries.
        widget->setParent(row);
        layout->addWidget(widget);
    }
    // The trailing stretch keeps the widgets packed at the left of the cell.
    layout->addStretch(1);
    return row;
}

void selectData(QComboBox *box, const QVariant &value) {
    // Signals stay blocked for this scope. When no entry matches, findData returns -1 and the box
    // ends with no selection.
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(value));
}

} // namespace SettingWidgets

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // setFullText also sets the tooltip and cuts the shown text.
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text) {
    m_fullText = text;
    setToolTip(text);
    elide();
}

QSize ElidedLabel::sizeHint() const {
    // From the whole text, so cutting it never changes what the layout is asked for.
    return {fontMetrics().horizontalAdvance(m_fullText), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    // Any width will do: the text is cut to fit.
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    // A description may hold line breaks; the table shows one line.
    QString oneLine = m_fullText;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Cut to the current contents width, floored at zero. A line wider than a 40-pixel label keeps
    // what fits, followed by an ellipsis.
    setText(fontMetrics().elidedText(oneLine, Qt::ElideRight, qMax(0, contentsRect().width())));
}
