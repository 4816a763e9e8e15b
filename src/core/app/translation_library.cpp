#include "translation_library.h"

#include "logger.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

static void initCoreResources() {
    // The resources live in a static library: registering them here keeps the linker from dropping them.
    Q_INIT_RESOURCE(core_resources);
}

namespace {

QHash<QString, QString> loadTable(const QString &code, const QString &suffix = QString()) {
    static const bool resourcesReady = (initCoreResources(), true);
    Q_UNUSED(resourcesReady);
    QFile file(QStringLiteral(":/i18n/%1%2.json").arg(code, suffix));
    QHash<QString, QString> table;
    if (!file.open(QIODevice::ReadOnly)) {
        Logger::log(QStringLiteral("无法读取翻译表: ") + file.fileName());
        return table;
    }
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = json.begin(); it != json.end(); ++it)
        table.insert(it.key(), it.value().toString());
    return table;
}

} // namespace

TranslationLibrary *TranslationLibrary::instance() {
    static TranslationLibrary *library = new TranslationLibrary(); // lives as long as the program
    return library;
}

const QHash<QString, QString> *TranslationLibrary::table(const QString &code) {
    static const QHash<QString, QString> en = loadTable(QStringLiteral("en"));
    static const QHash<QString, QString> zh = loadTable(QStringLiteral("zh"));
    if (code == QLatin1String("en"))
        return &en;
    if (code == QLatin1String("zh"))
        return &zh;
    return nullptr;
}

// Texts of our own screens that the main tables do not carry (messages for cases such as a record
// that has gone); looked up after the main table of the same language.
static const QHash<QString, QString> *extraTable(const QString &code) {
    static const QHash<QString, QString> en = loadTable(QStringLiteral("en"), QStringLiteral("_extra"));
    static const QHash<QString, QString> zh = loadTable(QStringLiteral("zh"), QStringLiteral("_extra"));
    if (code == QLatin1String("en"))
        return &en;
    if (code == QLatin1String("zh"))
        return &zh;
    return nullptr;
}

void TranslationLibrary::setActiveLanguage(const QString &code) {
    if (code == m_activeLanguage)
        return;
    m_activeLanguage = code;
    emit languageChanged(code);
}

QString TranslationLibrary::translate(const QString &key) const {
    if (m_activeLanguage.isEmpty())
        return key;
    const QString fallback = QLatin1String(fallbackLanguage);
    for (const auto *candidate :
         {table(m_activeLanguage), extraTable(m_activeLanguage), table(fallback), extraTable(fallback)}) {
        if (!candidate)
            continue;
        const auto it = candidate->constFind(key);
        if (it != candidate->constEnd())
            return *it;
    }
    return key;
}

namespace Translate {

QString text(const QString &key) {
    return TranslationLibrary::instance()->translate(key);
}

QString text(const QString &key, const QVariantMap &parameters) {
    QString result = text(key);
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        result.replace(QLatin1Char('@') + it.key(), it.value().toString());
    return result;
}

} // namespace Translate
