#include "ui_text.h"

#include "app/translation_library.h"

QString tr_(const QString &key) {
    return Translate::text(key);
}

QString tr_(const UiText &text) {
    QVariantMap parameters;
    for (const auto &[name, value] : text.params)
        parameters.insert(name, value);
    QString shown = parameters.isEmpty() ? Translate::text(text.key) : Translate::text(text.key, parameters);
    for (const UiText &line : text.nextLines)
        shown += QLatin1Char('\n') + tr_(line);
    return shown;
}

UiLanguage &UiLanguage::instance() {
    static UiLanguage *language = [] {
        auto *created = new UiLanguage;
        QObject::connect(TranslationLibrary::instance(), &TranslationLibrary::languageChanged, created,
                         &UiLanguage::notifyChanged);
        return created;
    }();
    return *language;
}
