/*
 * Renders a UiText for display: its key is translated with its parameters filled in, then each
 * next line is rendered the same way below it.
 */
#include "ui_text.h"

#include "app/translation_library.h"

#include <QVariantMap>

QString renderUiText(const UiText &text) {
    QVariantMap parameters;
    // A parameter name given twice keeps its last value, since the map's insert replaces the
    // earlier one.
    for (const auto &[name, value] : text.params)
        parameters.insert(name, value);
    QString shown = parameters.isEmpty() ? Translate::text(text.key) : Translate::text(text.key, parameters);
    for (const UiText &line : text.nextLines)
        shown += QLatin1Char('\n') + renderUiText(line);
    return shown;
}
