/*
 * Reads, parses and stores the JSON settings document, and holds the fixed code-to-translation-key
 * lists that screens offer in their drop-downs. readSettingConfig either seeds a first-start
 * document and writes it through setSettingConfig, or hands the stored text to
 * parseStoredDocument. parseSettingConfig uses the same parser for text obtained elsewhere. Each
 * option list is a function-local static built on its first call and returned by reference, so
 * every caller shares one list for the life of the process; valueOfKey searches any of them.
 */
#include "hi_constant.h"

#include "app_settings.h"
#include "hi_cache.h"
#include "logger.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QUuid>

namespace {

// Builds the document a first start stores: usage model 0 and one farm that is both the only entry
// of placeList and the current place. The segment map and the field list are present but empty
// rather than absent, so later code can add to them without first testing for absence.
AppSettingModel firstStartDocument() {
    // The default farm keeps the dashes of its UUID; farms added later use the dashless form.
    const Place place{QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("My Farm"), std::nullopt};
    AppSettingModel document;
    document.usageModel = 0;
    document.placeList = QList<Place>{place};
    document.currentPlace = place;
    document.networkSegmentMap.emplace();
    document.fieldList.emplace();
    return document;
}

// Throws before AppSettingModel::fromJson is reached whenever the text is not valid JSON or its
// top level is an array or a scalar, so a damaged entry is never quietly replaced with defaults.
// The message names the key, the store's file and the reason.
AppSettingModel parseStoredDocument(const QString &text) {
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        // A parse error appends Qt's error text and its byte offset (an error at byte 57 reads
        // "... at offset 57"). Valid JSON that is not an object has no offset, so it gets a fixed
        // reason instead.
        const QString reason = error.error != QJsonParseError::NoError
                                   ? QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset)
                                   : QStringLiteral("not a JSON object");
        throw SettingsFormatError(
            QStringLiteral("The stored settings \"%1\" in %2 cannot be read: %3. The file was left unchanged; "
                           "repair or remove that entry, then start Rigwell again.")
                .arg(QLatin1String(AppSettings::settingDocument.key()), HiCache::getInstance()->fileName(), reason));
    }
    return AppSettingModel::fromJson(json.object());
}

// Wraps a Latin-1 code and its translation key into the pair the lists hold; every code used below
// is plain ASCII.
KeyValueModel entry(const char *code, const QString &key) {
    return {QString::fromLatin1(code), key};
}

} // namespace

namespace HiConstant {

// With nothing stored, the first-start document is written back at once, so the next call parses
// that same farm and its UUID instead of generating a new farm.
AppSettingModel readSettingConfig() {
    const std::optional<QString> stored = AppSettings::settingDocument.stored();
    if (!stored) {
        AppSettingModel document = firstStartDocument();
        Logger::log(QStringLiteral("初始化AppSettingModel ") + document.toJsonText());
        setSettingConfig(document);
        return document;
    }
    Logger::log(QStringLiteral("初始化AppSettingModel ") + *stored);
    return parseStoredDocument(*stored);
}

AppSettingModel parseSettingConfig(const QString &text) {
    return parseStoredDocument(text);
}

// Serialises once, so the text written to the log is exactly the text handed to the store.
void setSettingConfig(const AppSettingModel &document) {
    const QString text = document.toJsonText();
    Logger::log(QStringLiteral("设定AppSetting的值: ") + text);
    AppSettings::settingDocument.set(text);
}

// Function-local static, initialised once on first call (the language makes that initialisation
// thread-safe), then returned by reference for the rest of the process.
const QList<KeyValueModel> &languageDropdownItems() {
    static const QList<KeyValueModel> items{entry("zh", QStringLiteral("中文")), entry("en", QStringLiteral("English")),
                                            entry("system", QStringLiteral("System"))};
    return items;
}

const QList<KeyValueModel> &machineTypeListTxt() {
    static const QList<KeyValueModel> list{entry("1", QStringLiteral("Tessel")),
                                           entry("2", QStringLiteral("蚂蚁矿机"))};
    return list;
}

const QList<KeyValueModel> &triggerAttributeListTxt() {
    static const QList<KeyValueModel> list{entry("1", QStringLiteral("矿池")), entry("2", QStringLiteral("环境温度"))};
    return list;
}

const QList<KeyValueModel> &triggerConditionListTxt() {
    static const QList<KeyValueModel> list{entry("1", QStringLiteral("大于")), entry("2", QStringLiteral("小于")),
                                           entry("3", QStringLiteral("等于")), entry("4", QStringLiteral("不等于"))};
    return list;
}

const QList<KeyValueModel> &scheduleActionListTxt() {
    static const QList<KeyValueModel> list{entry("1", QStringLiteral("睡眠")), entry("2", QStringLiteral("唤醒"))};
    return list;
}

const QList<KeyValueModel> &SCHEDULE_WEEK_LIST() {
    static const QList<KeyValueModel> list{entry("1", QStringLiteral("周一")), entry("2", QStringLiteral("周二")),
                                           entry("3", QStringLiteral("周三")), entry("4", QStringLiteral("周四")),
                                           entry("5", QStringLiteral("周五")), entry("6", QStringLiteral("周六")),
                                           entry("7", QStringLiteral("周日"))};
    return list;
}

// Linear search that returns the first item whose code matches. An unknown code or an empty list
// gives the empty text. Example: triggerConditionListTxt() with "3" gives "等于".
QString valueOfKey(const QList<KeyValueModel> &list, const QString &code) {
    for (const KeyValueModel &item : list)
        if (item.key == code)
            return item.value.toString();
    return {};
}

} // namespace HiConstant
