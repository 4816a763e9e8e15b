/*
 * Builds a labelled field: the label above, then a row with either a three-line text edit or a
 * single-line edit (with an eye toggle for passwords) plus an optional suffix, then a hidden
 * message label. Typing, setText, validate and retranslate all run showMessage. It computes the
 * error key from the required rule first and the custom check second, and shows the message only
 * once the field is touched. applyStyle recolours the message and the eye icon on each theme
 * change and on each toggle.
 */
#include "setting/sheets/form_field.h"

#include "setting/setting_widgets.h"
#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Visible text rows of a MultiLine field.
constexpr int kMultiLineRows = 3;

} // namespace

FormField::FormField(const QString &labelKey, Kind kind, QWidget *parent) : QWidget(parent), m_labelKey(labelKey) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label = SettingWidgets::plainLabel(QString(), this);
    layout->addWidget(m_label);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    if (kind == Kind::MultiLine) {
        m_multi = new QPlainTextEdit(this);
        m_multi->setTabChangesFocus(true);
        const int lineHeight = m_multi->fontMetrics().lineSpacing();
        // With a line spacing of 17 pixels this gives 17 × 3 + 16 = 67 pixels.
        m_multi->setFixedHeight(lineHeight * kMultiLineRows + 16);
        row->addWidget(m_multi, 1);
        // textChanged also fires from setPlainText, so setText runs onEdited and emits edited
        // first, then clears m_touched again.
        connect(m_multi, &QPlainTextEdit::textChanged, this, &FormField::onEdited);
        setFocusProxy(m_multi);
    } else {
        m_line = new QLineEdit(this);
        m_line->setMinimumHeight(34);
        row->addWidget(m_line, 1);
        // textEdited fires only for user edits, not for setText.
        connect(m_line, &QLineEdit::textEdited, this, &FormField::onEdited);
        setFocusProxy(m_line);
        if (kind == Kind::Password) {
            m_line->setEchoMode(QLineEdit::Password);
            // Added with no icon; applyStyle at the end of the constructor sets it.
            m_toggle = m_line->addAction(QIcon(), QLineEdit::TrailingPosition);
            m_toggle->setObjectName(QStringLiteral("visibilityToggle"));
            m_toggle->setCheckable(true);
            connect(m_toggle, &QAction::toggled, this, [this](bool shown) {
                // Checked shows the text. applyStyle then swaps the eye icon to match.
                m_line->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
                applyStyle();
            });
        }
    }
    layout->addLayout(row);
    m_suffix = SettingWidgets::plainLabel(QString(), this);
    m_suffix->hide();
    // The suffix sits after the editor in the same row and stays hidden until setSuffix gets
    // non-empty text.
    row->addWidget(m_suffix);

    m_message = SettingWidgets::plainLabel(QString(), this);
    m_message->setObjectName(QStringLiteral("fieldMessage"));
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);

    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &FormField::applyStyle);
    applyStyle();
    retranslate();
}

void FormField::setSuffix(const QString &suffix) {
    m_suffix->setText(suffix);
    m_suffix->setVisible(!suffix.isEmpty());
}

void FormField::setReadOnly(bool readOnly) {
    if (m_line)
        m_line->setReadOnly(readOnly);
    if (m_multi)
        m_multi->setReadOnly(readOnly);
}

QString FormField::text() const {
    // The constructor creates exactly one of the two editors, so m_multi is set whenever m_line is
    // null.
    return m_line ? m_line->text() : m_multi->toPlainText();
}

void FormField::setText(const QString &text) {
    if (m_line)
        m_line->setText(text);
    else
        m_multi->setPlainText(text);
    // Text set by code counts as untouched, so an invalid loaded value shows no message until it
    // is edited or validated.
    m_touched = false;
    showMessage();
}

bool FormField::validate() {
    m_touched = true;
    showMessage();
    // Marks the field touched first, so a failing field shows its message even if it was never
    // typed in.
    return m_errorKey.isEmpty();
}

void FormField::onEdited() {
    m_touched = true;
    showMessage();
    emit edited(text());
}

void FormField::showMessage() {
    const QString value = text();
    std::optional<QString> error;
    // Required runs first. An empty required field gets that message, and m_check is not called.
    if (m_required && value.isEmpty())
        error = QStringLiteral("该字段为必填项");
    else if (m_check)
        error = m_check(value);
    m_errorKey = error.value_or(QString());
    const bool shown = m_touched && !m_errorKey.isEmpty();
    // The key is translated at display time, so retranslate refreshes a shown message in the new
    // language.
    m_message->setText(shown ? tr_(m_errorKey) : QString());
    m_message->setVisible(shown);
}

void FormField::retranslate() {
    m_label->setText(tr_(m_labelKey));
    showMessage();
}

void FormField::applyStyle() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
    if (m_toggle) {
        // The eye in the surface-variant colour of the scheme's text side, so it reads on both themes.
        const bool shown = m_toggle->isChecked();
        m_toggle->setIcon(
            IconLibrary::icon(shown ? QStringLiteral("eye_off") : QStringLiteral("eye"), scheme.onSurfaceVariant));
    }
}
