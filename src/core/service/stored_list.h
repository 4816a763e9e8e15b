#pragma once

#include "app/logger.h"
#include "app/setting_value.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

// The JSON array stored under a settings key and its way back.
namespace StoredArray {

// Empty when the key is absent or holds an empty text. Text that is not a JSON array throws SettingsFormatError.
QJsonArray read(const SettingValue<QString> &setting);
// Throws SettingsWriteError when the store cannot be written.
void write(const SettingValue<QString> &setting, const QJsonArray &array);
QString compact(const QJsonArray &array);

} // namespace StoredArray

// How the items of a stored list are written to the store and to the log: their JSON form, unless a list needs
// another (pool passwords are sealed at rest and masked in the log).
template <typename T> struct PlainJsonCodec {
    static QJsonObject toStored(const T &item) { return item.toJson(); }
    static T fromStored(const QJsonObject &json) { return T::fromJson(json); }
    static QJsonObject toLog(const T &item) { return item.toJson(); }
};

// A list of records kept as one JSON array under one settings key (pools, triggers, schedules): load, store, add,
// delete and enable by id. Each change is stored at once; a store that fails throws and leaves the change in the
// list, for the owner to put back (SettingsSync::transact). A plain value: copying it copies the records.
template <typename T, typename Codec = PlainJsonCodec<T>> class StoredList {
public:
    // `logLabel` begins the log line written when a non-empty list is loaded ("矿池配置数据: ").
    StoredList(const SettingValue<QString> &setting, const char *logLabel)
        : m_setting(&setting), m_logLabel(logLabel) {}

    const QList<T> &items() const { return m_items; }

    // Replaces the records with the stored ones and logs them when there are any.
    void load() {
        reload();
        if (!m_items.isEmpty())
            Logger::log(QString::fromUtf8(m_logLabel) + logText());
    }
    // Reads the stored records again (another process may have changed them); false, with nothing changed, when
    // the store holds what this list last read or wrote.
    bool reload() {
        const QJsonArray array = StoredArray::read(*m_setting);
        if (array == m_stored)
            return false;
        QList<T> items;
        for (const QJsonValue &item : array)
            items.append(Codec::fromStored(item.toObject()));
        m_items = std::move(items);
        m_stored = array;
        return true;
    }
    void store() {
        QJsonArray array;
        for (const T &item : m_items)
            array.append(Codec::toStored(item));
        StoredArray::write(*m_setting, array);
        m_stored = array;
    }
    QString logText() const {
        QJsonArray array;
        for (const T &item : m_items)
            array.append(Codec::toLog(item));
        return StoredArray::compact(array);
    }

    void add(const T &item) {
        m_items.append(item);
        store();
    }
    // Replaces the first record with the item's id (none matching changes nothing) and stores.
    void replaceById(const T &item) {
        for (T &existing : m_items) {
            if (existing.id == item.id) {
                existing = item;
                break;
            }
        }
        store();
    }
    // The id is taken by value: a caller may pass the id of a record of this very list, which the removal moves.
    void removeById(QString id) {
        removeWhere([&](const T &item) { return item.id == id; });
    }
    void removeWhere(const std::function<bool(const T &)> &matches) {
        m_items.removeIf(matches);
        store();
    }
    void enableById(QString id, bool flag) {
        for (T &item : m_items)
            if (item.id == id)
                item.enable = flag;
        store();
    }

private:
    const SettingValue<QString> *m_setting;
    const char *m_logLabel;
    QList<T> m_items;
    QJsonArray m_stored; // the array last read or written
};
