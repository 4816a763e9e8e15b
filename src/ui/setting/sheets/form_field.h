#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// A labelled text field of the settings sheets, checked as the operator types: the message of the first rule it
// breaks shows under it once it has been typed in or a save was tried. The rules are the controller's checks.
class FormField : public QWidget {
    Q_OBJECT

public:
    enum class Kind { Line, MultiLine, Password };
    // Absent when the text passes, else the message key.
    using Check = std::function<std::optional<QString>(const QString &)>;

    FormField(const QString &labelKey, Kind kind, QWidget *parent = nullptr);

    // Empty text is refused with "该字段为必填项" before `check` runs.
    void setRequired(bool required) { m_required = required; }
    void setCheck(Check check) { m_check = std::move(check); }
    // Text shown after the field ("°C"), as written.
    void setSuffix(const QString &suffix);
    void setReadOnly(bool readOnly);

    QString text() const;
    void setText(const QString &text);
    // Shows the field's message and says whether the text passes.
    bool validate();
    // The message key shown now; empty when none.
    QString errorKey() const { return m_errorKey; }

    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_multi; }
    QAction *visibilityToggle() const { return m_toggle; }
    QLabel *message() const { return m_message; }

    void retranslate();

signals:
    void edited(const QString &text);

private:
    void onEdited();
    void showMessage();
    void applyStyle();

    QString m_labelKey;
    bool m_required = false;
    bool m_touched = false;
    Check m_check;
    QString m_errorKey;
    QLabel *m_label;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    QAction *m_toggle = nullptr;
    QLabel *m_suffix = nullptr;
    QLabel *m_message;
};
