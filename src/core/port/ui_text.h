#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <utility>
#include <vector>

// A text for the person: a translation key (the Chinese phrase of the translation table) and the
// values of its "@name" placeholders. The UI looks the key up in the active language before it is
// shown, so controllers never hold translated text. A key that is not in the table shows as written,
// which is how data (an address, a path) passes through unchanged.
struct UiText {
    QString key;
    QList<QPair<QString, QString>> params;
    // Further lines, each translated on its own and shown below this one.
    std::vector<UiText> nextLines;

    UiText() = default;
    UiText(QString textKey) : key(std::move(textKey)) {}
    UiText(const char *textKey) : key(QString::fromUtf8(textKey)) {}
    UiText(QString textKey, QList<QPair<QString, QString>> values)
        : key(std::move(textKey)), params(std::move(values)) {}

    bool isEmpty() const { return key.isEmpty(); }
    UiText &addLine(UiText line) {
        nextLines.push_back(std::move(line));
        return *this;
    }
};

// The text as the person reads it in the active language: each line looked up, its "@name" placeholders filled.
QString renderUiText(const UiText &text);
