#pragma once

#include <QString>
#include <stdexcept>

// The key file cannot be used to seal a password (damaged, unreadable, or it cannot be created). Nothing is stored
// then, and the file is left as it is: sealed values may still depend on it.
class SecretKeyError : public std::runtime_error {
public:
    explicit SecretKeyError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Protects passwords at rest: "sb1:" + base64(nonce ‖ ciphertext) with a per-user random key
// kept in a 0600 file of the per-user data directory (a folder of mode 0700), created on first use.
class SecretBox {
public:
    // Creates the key on first use. Throws SecretKeyError when the key file is damaged or cannot be written.
    static QString seal(const QString &plain);
    // A value without the "sb1:" prefix is older plain-text data and comes back unchanged.
    // A sealed value that cannot be opened (other key, damaged, no key file) comes back empty and is logged;
    // opening never creates a key.
    static QString open(const QString &stored);
    static bool isSealed(const QString &stored);
    // The text shown in logs and on screen instead of a password.
    static QString mask(const QString &plain);
    static QString keyFilePath();
};
