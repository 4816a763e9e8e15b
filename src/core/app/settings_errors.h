#pragma once

#include <QString>
#include <stdexcept>

// A settings file or a stored settings value whose content cannot be read (a file that is not INI, "setting_key_"
// that is not JSON). Start-up shows the message and exits; the stored text is never overwritten.
class SettingsFormatError : public std::runtime_error {
public:
    explicit SettingsFormatError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A change that could not be written to the settings file (read-only or full folder). The change is not kept:
// the store holds what the file holds.
class SettingsWriteError : public std::runtime_error {
public:
    explicit SettingsWriteError(const QString &file)
        : std::runtime_error(QStringLiteral("The settings could not be written to %1 (is the folder read-only or the "
                                            "disk full?); the change was not kept.")
                                 .arg(file)
                                 .toStdString()),
          m_file(file) {}
    QString message() const { return QString::fromStdString(what()); }
    QString file() const { return m_file; }
    // The key of the person's message in the translation tables, with @file as its parameter.
    static QString messageKey() { return QStringLiteral("设置写入失败"); }

private:
    QString m_file;
};
