#include "secret_box.h"

#include "logger.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String kPrefix("sb1:");

// Loads the key, or creates it when the file does not exist yet. Empty on failure.
QByteArray loadOrCreateKey() {
    static QMutex mutex;
    static QByteArray cached;
    QMutexLocker lock(&mutex);
    if (!cached.isEmpty())
        return cached;
    if (sodium_init() < 0)
        return {};
    const QString path = SecretBox::keyFilePath();
    QFile file(path);
    if (file.exists()) {
        if (file.open(QIODevice::ReadOnly))
            cached = file.readAll();
        if (cached.size() != crypto_secretbox_KEYBYTES) {
            Logger::log(QStringLiteral("密钥文件无效: ") + path);
            cached.clear();
        }
        return cached;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, key.constData(), size_t(key.size())) != key.size()) {
        if (fd >= 0)
            ::close(fd);
        Logger::log(QStringLiteral("无法创建密钥文件: ") + path);
        return {};
    }
    ::close(fd);
    cached = key;
    return cached;
}

} // namespace

QString SecretBox::keyFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/secret.key");
}

bool SecretBox::isSealed(const QString &stored) { return stored.startsWith(kPrefix); }

QString SecretBox::seal(const QString &plain) {
    const QByteArray key = loadOrCreateKey();
    if (key.isEmpty())
        return {}; // never fall back to storing the clear text
    const QByteArray message = plain.toUtf8();
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(message.data()),
                          message.size(), nonce, reinterpret_cast<const unsigned char *>(key.constData()));
    return kPrefix + QString::fromLatin1(out.toBase64());
}

QString SecretBox::open(const QString &stored) {
    if (!isSealed(stored))
        return stored;
    const QByteArray key = loadOrCreateKey();
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    if (key.isEmpty() || raw.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        Logger::log(QStringLiteral("无法解密已保存的密码"));
        return {};
    }
    const auto *nonce = reinterpret_cast<const unsigned char *>(raw.constData());
    const qsizetype cipherSize = raw.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   cipherSize, nonce, reinterpret_cast<const unsigned char *>(key.constData())) != 0) {
        Logger::log(QStringLiteral("无法解密已保存的密码"));
        return {};
    }
    return QString::fromUtf8(plain);
}

QString SecretBox::mask(const QString &plain) { return plain.isEmpty() ? QString() : QStringLiteral("******"); }
