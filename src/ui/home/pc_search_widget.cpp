/*
 * Builds the address search: a fixed-size field with a trailing clear icon, and a search button.
 * Enter or the button emits `submitted` with the field's text. The clear icon empties the field
 * and emits `cleared`. The clear icon shows only while the field has text. Icons are re-tinted on
 * theme change, and texts are reset on language change.
 */
#include "home/pc_search_widget.h"

#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

PcSearchWidget::PcSearchWidget(QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_field = new QLineEdit(this);
    m_field->setFixedSize(350, 40);
    // Created without an icon; `refreshIcons` sets it just below and again on every theme change.
    m_clear = m_field->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_clear->setVisible(false);
    m_submit = new QPushButton(this);
    m_submit->setMinimumHeight(40);
    layout->addWidget(m_field);
    layout->addWidget(m_submit);

    const auto refreshIcons = [this] {
        const ColorScheme &scheme = ThemeManager::instance().scheme();
        m_clear->setIcon(IconLibrary::icon(QStringLiteral("clear"), scheme.onSurfaceVariant));
        m_submit->setIcon(IconLibrary::icon(QStringLiteral("search"), scheme.primary));
    };
    refreshIcons();
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, refreshIcons);
    // `textChanged` also fires for `setText` and `clear` from code, so the icon hides after
    // clearing and follows text set by the page.
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_clear->setVisible(!text.isEmpty()); });
    connect(m_clear, &QAction::triggered, this, [this] {
        m_field->clear();
        emit cleared();
    });
    // Enter and the button emit the same signal with the same text, so the controller sees one
    // kind of submission.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { emit submitted(m_field->text()); });
    connect(m_submit, &QPushButton::clicked, this, [this] { emit submitted(m_field->text()); });
    retranslate();
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &PcSearchWidget::retranslate);
}

QString PcSearchWidget::text() const {
    return m_field->text();
}

void PcSearchWidget::setText(const QString &text) {
    m_field->setText(text);
}

void PcSearchWidget::retranslate() {
    m_field->setPlaceholderText(tr_(QStringLiteral("搜索IP")));
    m_submit->setText(tr_(QStringLiteral("搜索")));
}
