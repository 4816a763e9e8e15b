/*
 * Reads and writes the JSON array text kept under one settings key for StoredList. read treats an
 * absent or empty value as an empty array. Anything else that is not an array throws
 * SettingsFormatError, naming the key, the file and the reason. write stores the same compact text
 * that compact gives for log lines.
 */
#include "stored_list.h"

#include "app/hi_cache.h"
#include "app/settings_errors.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace StoredArray {

QJsonArray read(const SettingValue<QString> &setting) {
    const std::optional<QString> text = setting.stored();
    if (!text || text->isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isArray()) {
        // The reason is either the parse error with its offset, or, for valid JSON that is not an
        // array such as an object, "not a JSON array".
        const QString reason = error.error != QJsonParseError::NoError
                                   ? QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset)
                                   : QStringLiteral("not a JSON array");
        throw SettingsFormatError(
            QStringLiteral("The stored settings \"%1\" in %2 cannot be read: %3. The file was "
                           "left unchanged; repair or remove that entry, then start Rigwell again.")
                .arg(QLatin1String(setting.key()), HiCache::getInstance()->fileName(), reason));
    }
    return json.array();
}

void write(const SettingValue<QString> &setting, const QJsonArray &array) {
    setting.set(compact(array));
}

QString compact(const QJsonArray &array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace StoredArray
