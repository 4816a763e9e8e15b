#pragma once

#include <QString>

// Protects passwords at rest: "sb1:" + base64(nonce ‖ ciphertext) with a per-user random key
// kept in a 0600 file of the per-user data directory, created on first use.
class SecretBox {
public:
    static QString seal(const QString &plain);
    // A value without the "sb1:" prefix is older plain-text data and comes back unchanged.
    // A sealed value that cannot be opened (other key, damaged) comes back empty and is logged.
    static QString open(const QString &stored);
    static bool isSealed(const QString &stored);
    // The text shown in logs and on screen instead of a password.
    static QString mask(const QString &plain);
    static QString keyFilePath();
};
