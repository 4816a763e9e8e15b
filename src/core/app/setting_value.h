#pragma once

#include "app/hi_cache.h"

#include <QString>
#include <QStringList>
#include <optional>

// One key of the settings store with its kind and its default. Reading an absent key gives the default and, for
// keys whose default is written on first read, stores it at once; reading a value of another kind throws
// std::invalid_argument (HiCache). Writes that fail throw SettingsWriteError. Main thread only.
template <typename T> class SettingValue {
public:
    enum class OnFirstRead { WriteDefault, KeepAbsent };

    SettingValue(const char *key, T defaultValue, OnFirstRead firstRead = OnFirstRead::WriteDefault)
        : m_key(key), m_default(defaultValue), m_firstRead(firstRead) {}

    const char *key() const { return m_key; }
    T defaultValue() const { return m_default; }

    // The stored value, absent when the key is not stored (nothing is written).
    std::optional<T> stored() const;
    // The stored value, else the default (written now when the key says so).
    T get() const {
        if (const std::optional<T> value = stored())
            return *value;
        if (m_firstRead == OnFirstRead::WriteDefault)
            set(m_default);
        return m_default;
    }
    void set(const T &value) const;
    // Removes the stored value (the next read gives the default).
    void remove() const { HiCache::getInstance()->remove(name()); }

private:
    QString name() const { return QLatin1String(m_key); }

    const char *m_key;
    T m_default;
    OnFirstRead m_firstRead;
};

template <> inline std::optional<qint64> SettingValue<qint64>::stored() const {
    return HiCache::getInstance()->getInt(name());
}
template <> inline void SettingValue<qint64>::set(const qint64 &value) const {
    HiCache::getInstance()->setInt(name(), value);
}
template <> inline std::optional<bool> SettingValue<bool>::stored() const {
    return HiCache::getInstance()->getBool(name());
}
template <> inline void SettingValue<bool>::set(const bool &value) const {
    HiCache::getInstance()->setBool(name(), value);
}
template <> inline std::optional<QString> SettingValue<QString>::stored() const {
    return HiCache::getInstance()->getString(name());
}
template <> inline void SettingValue<QString>::set(const QString &value) const {
    HiCache::getInstance()->setString(name(), value);
}
template <> inline std::optional<QStringList> SettingValue<QStringList>::stored() const {
    return HiCache::getInstance()->getStringList(name());
}
template <> inline void SettingValue<QStringList>::set(const QStringList &value) const {
    HiCache::getInstance()->setStringList(name(), value);
}
