/*
 * Sends both tr_ overloads to the translation code, and builds one UiLanguage that relays each
 * languageChanged signal as its own changed signal.
 */
#include "ui_text.h"

#include "app/translation_library.h"

QString tr_(const QString &key) {
    return Translate::text(key);
}

QString tr_(const UiText &text) {
    return renderUiText(text);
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
