#include "ui_text.h"

#include "app/translation_library.h"

QString tr_(const QString &key) {
    return Translate::text(key);
}

QString tr_(const UiText &text) {
    if (text.params.isEmpty())
        return Translate::text(text.key);
    QVariantMap parameters;
    for (const auto &[name, value] : text.params)
        parameters.insert(name, value);
    return Translate::text(text.key, parameters);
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
