#include "hi_cache.h"

#include "logger.h"

#include <stdexcept>

namespace {

HiCache *&instanceSlot() {
    static HiCache *instance = nullptr;
    return instance;
}

[[noreturn]] void wrongKind(const QString &key, const char *wanted) {
    throw std::invalid_argument(
        QStringLiteral("settings key \"%1\" does not hold a %2").arg(key, QLatin1String(wanted)).toStdString());
}

} // namespace

HiCache::HiCache()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Rigwell"),
                                             QStringLiteral("rigwell"))) {}

HiCache *HiCache::preInit() {
    if (!instanceSlot())
        instanceSlot() = new HiCache(); // lives until the process ends, like the store it stands for
    return instanceSlot();
}

HiCache *HiCache::getInstance() {
    return preInit();
}

std::optional<QString> HiCache::getString(const QString &key) const {
    if (!m_settings->contains(key))
        return std::nullopt;
    const QVariant v = m_settings->value(key);
    if (v.typeId() == QMetaType::QStringList)
        wrongKind(key, "text");
    return v.toString();
}

std::optional<qint64> HiCache::getInt(const QString &key) const {
    if (!m_settings->contains(key))
        return std::nullopt;
    bool ok = false;
    const QVariant v = m_settings->value(key);
    const qint64 value = v.typeId() == QMetaType::QStringList ? 0 : v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        wrongKind(key, "whole number");
    return value;
}

std::optional<bool> HiCache::getBool(const QString &key) const {
    if (!m_settings->contains(key))
        return std::nullopt;
    const QVariant v = m_settings->value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString text = v.typeId() == QMetaType::QStringList ? QString() : v.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    wrongKind(key, "boolean");
}

std::optional<QStringList> HiCache::getStringList(const QString &key) const {
    if (!m_settings->contains(key))
        return std::nullopt;
    const QVariant v = m_settings->value(key);
    if (!v.isValid() || v.isNull())
        return QStringList(); // the INI form of an empty list
    // The INI form cannot tell a one-element list from a text, so a text is read as a list of one.
    return v.toStringList();
}

void HiCache::setString(const QString &key, const QString &text) {
    store(key, text);
}

void HiCache::setInt(const QString &key, qint64 value) {
    store(key, value);
}

void HiCache::setBool(const QString &key, bool flag) {
    store(key, flag);
}

void HiCache::setStringList(const QString &key, const QStringList &texts) {
    store(key, texts);
}

void HiCache::remove(const QString &key) {
    m_settings->remove(key);
    m_settings->sync();
}

bool HiCache::contains(const QString &key) const {
    return m_settings->contains(key);
}

QString HiCache::fileName() const {
    return m_settings->fileName();
}

void HiCache::store(const QString &key, const QVariant &value) {
    m_settings->setValue(key, value);
    // Every change is written at once: a crash must not lose the operator's configuration.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        Logger::log(QStringLiteral("写入设置失败: ") + key + QStringLiteral(" -> ") + m_settings->fileName());
}
