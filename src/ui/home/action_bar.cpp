#include "home/action_bar.h"

#include "miner/hi_constant_commands.h"
#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {

// Horizontal padding of a button: as drawn, and where the labels alone need the room.
constexpr int kPadding = 10;
constexpr int kTightPadding = 7;

// One segmented group: the first shown button rounded on the left, the last on the right.
QString segmentStyle(bool first, bool last, int padding) {
    return QStringLiteral("QPushButton { border-top-left-radius: %1; border-bottom-left-radius: %1;"
                          " border-top-right-radius: %2; border-bottom-right-radius: %2;"
                          " padding: 6px %3px; }")
        .arg(first ? "20px" : "0px", last ? "20px" : "0px")
        .arg(padding);
}

} // namespace

ActionBar::ActionBar(QWidget *parent) : QWidget(parent), m_content(new QWidget(this)) {
    auto *layout = new QHBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_count = new QLabel(m_content);
    layout->addWidget(m_count);
    layout->addStretch(1);
    for (const KeyValueModel &entry : HiConstant::buttonListTxt()) {
        auto *button = new QPushButton(m_content);
        button->setObjectName(QStringLiteral("actionButton"));
        button->setProperty("labelKey", entry.value.toString());
        button->setCursor(Qt::PointingHandCursor);
        const QString code = entry.key;
        connect(button, &QPushButton::clicked, this, [this, code] { emit actionPressed(code); });
        m_buttons << qMakePair(code, button);
        layout->addWidget(button);
    }
    // Buttons that find no room are reached through this one.
    m_more = new QPushButton(QStringLiteral("⋯"), m_content);
    m_more->setObjectName(QStringLiteral("moreActions"));
    m_more->setCursor(Qt::PointingHandCursor);
    m_more->setMenu(new QMenu(m_more));
    layout->addWidget(m_more);
    refreshIcons();
    retranslate();
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &ActionBar::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &ActionBar::refreshIcons);
    // The bar keeps its room whether it shows or not, so ticking the first row never moves the rows below.
    setFixedHeight(m_content->sizeHint().height() + 8);
    m_content->hide();
}

void ActionBar::fitButtons() {
    const int room = width();
    const auto widthOfShown = [this] {
        int width = m_count->sizeHint().width();
        for (const auto &[code, button] : m_buttons)
            if (!button->isHidden())
                width += button->sizeHint().width();
        return m_more->isHidden() ? width : width + m_more->sizeHint().width();
    };
    // The shown buttons as one segmented group; the padding is part of what they measure.
    const auto styleShown = [this](int padding) {
        QList<QPushButton *> shown;
        for (const auto &[code, button] : m_buttons)
            if (!button->isHidden())
                shown << button;
        if (!m_more->isHidden())
            shown << m_more;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QString style = segmentStyle(i == 0, i == shown.size() - 1, padding);
            if (shown[i] == m_more) // its "⋯" already says that a menu opens
                style += QStringLiteral(" QPushButton::menu-indicator { image: none; width: 0px; }");
            if (shown[i]->styleSheet() != style)
                shown[i]->setStyleSheet(style);
        }
    };
    const auto showLook = [this, &styleShown](bool labels, bool icons, int padding) {
        for (qsizetype i = 0; i < m_buttons.size(); ++i) {
            QPushButton *button = m_buttons[i].second;
            const QString label = tr_(button->property("labelKey").toString());
            button->setText(labels ? label : QString());
            button->setToolTip(labels ? QString() : label);
            button->setIcon(icons ? m_icons.value(i) : QIcon());
            button->show();
        }
        styleShown(padding);
    };
    // Labelled buttons with their icons when they all fit; else the labels alone, a little closer (the labels are
    // what the operator reads: at the window's opening size they fit); else icons with tooltips; else as many icons
    // as fit and the rest behind the "more" button.
    m_more->hide();
    m_more->menu()->clear();
    int padding = kPadding;
    showLook(true, true, padding);
    m_labelIcons = true;
    if (widthOfShown() > room) {
        padding = kTightPadding;
        showLook(true, false, padding);
        m_labelIcons = false;
    }
    m_compact = widthOfShown() > room;
    if (m_compact) {
        padding = kPadding;
        showLook(false, true, padding);
    }
    if (widthOfShown() > room) {
        m_more->show();
        for (qsizetype i = m_buttons.size() - 1; i > 0 && widthOfShown() > room; --i)
            m_buttons[i].second->hide();
        for (const auto &[code, button] : m_buttons) {
            if (!button->isHidden())
                continue;
            QAction *action = m_more->menu()->addAction(button->icon(), button->toolTip());
            connect(action, &QAction::triggered, this, [this, code = code] { emit actionPressed(code); });
        }
    }
    styleShown(padding); // the last shown button rounded on the right
}

QStringList ActionBar::overflowCodes() const {
    QStringList codes;
    for (const auto &[code, button] : m_buttons)
        if (button->isHidden())
            codes << code;
    return codes;
}

bool ActionBar::isShown() const {
    return m_content->isVisible();
}

void ActionBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitButtons();
    m_content->resize(width(), m_content->sizeHint().height());
}

void ActionBar::setSelectedCount(int count) {
    const bool wasShown = m_selected > 0;
    m_selected = count;
    // Every tick lands here: the buttons are fitted again only when the count takes another width.
    const int countWidth = m_count->sizeHint().width();
    showCount();
    if (m_count->sizeHint().width() != countWidth)
        fitButtons();
    if (wasShown == (count > 0))
        return;
    // Slides in from above and out again inside its own room.
    const QPoint shown(0, 0);
    const QPoint hidden(0, -m_content->height());
    m_content->resize(width(), m_content->sizeHint().height());
    m_content->show();
    auto *slide = new QPropertyAnimation(m_content, "pos", this);
    slide->setDuration(200);
    slide->setStartValue(count > 0 ? hidden : m_content->pos());
    slide->setEndValue(count > 0 ? shown : hidden);
    if (count == 0)
        connect(slide, &QAbstractAnimation::finished, m_content, [this] {
            if (m_selected == 0)
                m_content->hide();
        });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

QPushButton *ActionBar::button(const QString &code) const {
    for (const auto &[key, button] : m_buttons)
        if (key == code)
            return button;
    return nullptr;
}

void ActionBar::showCount() {
    m_count->setText(tr_(QStringLiteral("已选择")) + QStringLiteral(": ") + QString::number(m_selected));
}

void ActionBar::retranslate() {
    showCount();
    m_more->setToolTip(tr_(QStringLiteral("更多")));
    fitButtons();
}

void ActionBar::refreshIcons() {
    const QColor color = ThemeManager::instance().scheme().primary;
    m_icons.clear();
    for (const auto &[code, button] : m_buttons)
        m_icons << IconLibrary::icon(IconLibrary::actionIconName(code), color);
    fitButtons(); // the buttons and the menu entries carry the icons
}
