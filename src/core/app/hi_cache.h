#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The program's only door to the per-user settings store (an INI file owned by QSettings).
// Main thread only. A set is visible to the next get at once; the file follows right after.
class HiCache {
public:
    // Opens the store once per process and returns the instance. Start-up calls this before anything reads settings.
    // Throws SettingsFormatError, leaving the file untouched, when the file is not an INI settings file.
    static HiCache *preInit();
    // The instance (opened on first use when start-up has not done it yet).
    static HiCache *getInstance();

    // Absent when the key is not stored. A value of another kind than asked for throws std::invalid_argument.
    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    // Each change is written to the file at once, under the lock of a SettingsEdit (one is opened when none is).
    // When the file cannot be written, SettingsWriteError is thrown and the store keeps its earlier value.
    void setString(const QString &key, const QString &text);
    void setInt(const QString &key, qint64 value);
    void setBool(const QString &key, bool flag);
    void setStringList(const QString &key, const QStringList &texts);
    void remove(const QString &key);

    bool contains(const QString &key) const;
    // Reads the file again when another process has changed it since (settings changes are edits, SettingsEdit).
    void reload();
    // Where the store lives (shown to the operator when its content cannot be read).
    QString fileName() const;

private:
    HiCache();
    void store(const QString &key, const std::optional<QVariant> &value); // absent removes the key

    std::unique_ptr<QSettings> m_settings;
};
