/*
 * Seals and opens stored passwords with libsodium's secretbox, using one key per user that loadKey
 * reads from or writes to the key file. seal creates the key when it is absent and throws rather
 * than return an unprotected value. open never creates a key; on any failure it logs and returns
 * an empty string. A loaded key is cached for the life of the process behind a mutex, so the file
 * is read at most once after a successful load.
 */
#include "secret_box.h"

#include "logger.h"
#include "private_files.h"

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

// Loads the key; when the file does not exist yet and `create` is set, creates it. Empty when there is no usable
// key, with the reason in `problem`. A file that exists is never replaced.
QByteArray loadKey(bool create, QString *problem) {
    // Only a successful load is cached; a failed one is tried again on the next call, so a key
    // file created or repaired in the meantime is picked up.
    static QMutex mutex;
    static QByteArray cached;
    QMutexLocker lock(&mutex);
    if (!cached.isEmpty())
        return cached;
    const QString path = SecretBox::keyFilePath();
    if (sodium_init() < 0) {
        *problem = QStringLiteral("the cryptography library could not start");
        return {};
    }
    // The key's folder is the user's alone, also when an older start or the umask left it open.
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is tightened before the file is checked, so it is made private even when the key
    // is only read.
    PrivateFiles::keepToOwner(folder);
    QFile file(path);
    if (file.exists()) {
        QByteArray key;
        if (file.open(QIODevice::ReadOnly))
            key = file.readAll();
        // A file that cannot be opened reads as zero bytes and is reported as damaged, just like
        // one of any length other than the 32 key bytes.
        if (key.size() != crypto_secretbox_KEYBYTES) {
            *problem = QStringLiteral("the key file %1 is damaged (it holds %2 bytes instead of %3)")
                           .arg(path)
                           .arg(key.size())
                           .arg(crypto_secretbox_KEYBYTES);
            Logger::log(QStringLiteral("密钥文件无效: ") + path);
            return {};
        }
        cached = key;
        return cached;
    }
    if (!create) {
        *problem = QStringLiteral("the key file %1 is missing").arg(path);
        return {};
    }
    PrivateFiles::makeFolder(folder);
    PrivateFiles::keepToOwner(folder);
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    // O_EXCL keeps a file that another process made in the meantime from being overwritten; open
    // then fails, and the key is reported as not created.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && ::write(fd, key.constData(), size_t(key.size())) == key.size();
    if (fd >= 0)
        ::close(fd);
    if (!written) {
        // Only a file this call created is removed; when open failed, the path may hold another
        // process's file.
        if (fd >= 0)
            ::unlink(QFile::encodeName(path).constData()); // a short key file would be taken for a damaged one
        *problem = QStringLiteral("the key file %1 cannot be created").arg(path);
        Logger::log(QStringLiteral("无法创建密钥文件: ") + path);
        return {};
    }
    Logger::log(QStringLiteral("已创建密钥文件: ") + path);
    cached = key;
    return cached;
}

} // namespace

QString SecretBox::keyFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/secret.key");
}

bool SecretBox::isSealed(const QString &stored) {
    return stored.startsWith(kPrefix);
}

QString SecretBox::seal(const QString &plain) {
    QString problem;
    const QByteArray key = loadKey(true, &problem);
    if (key.isEmpty()) // never fall back to storing the clear text, nor to an empty one
        throw SecretKeyError(QStringLiteral("The password cannot be protected: %1. Nothing was stored.").arg(problem));
    const QByteArray message = plain.toUtf8();
    // The layout is the 24-byte nonce, then the 16-byte MAC and the ciphertext as
    // crypto_secretbox_easy writes them. An 8-byte password gives 48 bytes, which is 64 base64
    // characters, or 68 with the prefix.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // Each seal gets a fresh random nonce, so sealing the same password twice gives different
    // text.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(message.data()),
                          message.size(), nonce, reinterpret_cast<const unsigned char *>(key.constData()));
    return kPrefix + QString::fromLatin1(out.toBase64());
}

QString SecretBox::open(const QString &stored) {
    if (!isSealed(stored))
        return stored;
    QString problem;
    const QByteArray key = loadKey(false, &problem);
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // Anything shorter than nonce plus MAC (40 bytes) cannot hold a message, so it is refused
    // before any length is derived from it.
    if (key.isEmpty() || raw.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        Logger::log(QStringLiteral("无法解密已保存的密码"));
        return {};
    }
    const auto *nonce = reinterpret_cast<const unsigned char *>(raw.constData());
    const qsizetype cipherSize = raw.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // A wrong key or altered bytes fail authentication, and then nothing of plain is used.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   cipherSize, nonce, reinterpret_cast<const unsigned char *>(key.constData())) != 0) {
        Logger::log(QStringLiteral("无法解密已保存的密码"));
        return {};
    }
    return QString::fromUtf8(plain);
}

// An empty password stays empty, so a missing password is not shown as set.
QString SecretBox::mask(const QString &plain) {
    return plain.isEmpty() ? QString() : QStringLiteral("******");
}
