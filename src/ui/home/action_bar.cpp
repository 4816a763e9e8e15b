#include "home/action_bar.h"

#include "miner/hi_constant_commands.h"
#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

ActionBar::ActionBar(QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_count = new QLabel(this);
    layout->addWidget(m_count);
    layout->addStretch(1);
    const QList<KeyValueModel> &buttons = HiConstant::buttonListTxt();
    for (int i = 0; i < buttons.size(); ++i) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("actionButton"));
        button->setProperty("labelKey", buttons[i].value.toString());
        button->setCursor(Qt::PointingHandCursor);
        // One segmented group: the first rounded on the left, the last on the right.
        const QString left = i == 0 ? "20px" : "0px";
        const QString right = i == buttons.size() - 1 ? "20px" : "0px";
        button->setStyleSheet(QStringLiteral("QPushButton { border-top-left-radius: %1; border-bottom-left-radius: %1;"
                                             " border-top-right-radius: %2; border-bottom-right-radius: %2;"
                                             " padding: 6px 10px; }")
                                  .arg(left, right));
        const QString code = buttons[i].key;
        connect(button, &QPushButton::clicked, this, [this, code] { emit actionPressed(code); });
        m_buttons << qMakePair(code, button);
        layout->addWidget(button);
    }
    refreshIcons();
    retranslate();
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &ActionBar::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &ActionBar::refreshIcons);
    setMaximumHeight(0);
}

void ActionBar::setSelectedCount(int count) {
    const bool wasShown = m_selected > 0;
    m_selected = count;
    retranslate();
    if (wasShown == (count > 0))
        return;
    // Slides in and out vertically.
    auto *slide = new QPropertyAnimation(this, "maximumHeight", this);
    slide->setDuration(200);
    slide->setStartValue(maximumHeight());
    slide->setEndValue(count > 0 ? sizeHint().height() + 8 : 0);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

QPushButton *ActionBar::button(const QString &code) const {
    for (const auto &[key, button] : m_buttons)
        if (key == code)
            return button;
    return nullptr;
}

void ActionBar::retranslate() {
    m_count->setText(tr_(QStringLiteral("已选择")) + QStringLiteral(": ") + QString::number(m_selected));
    for (const auto &[code, button] : m_buttons)
        button->setText(tr_(button->property("labelKey").toString()));
}

void ActionBar::refreshIcons() {
    const QColor color = ThemeManager::instance().scheme().primary;
    for (const auto &[code, button] : m_buttons)
        button->setIcon(IconLibrary::icon(IconLibrary::actionIconName(code), color));
}
