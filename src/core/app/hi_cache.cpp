#include "hi_cache.h"

#include "ini_file_check.h"
#include "logger.h"
#include "private_files.h"
#include "settings_edit.h"
#include "settings_errors.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>

namespace {

HiCache *&instanceSlot() {
    static HiCache *instance = nullptr;
    return instance;
}

[[noreturn]] void wrongKind(const QString &key, const char *wanted) {
    throw std::invalid_argument(
        QStringLiteral("settings key \"%1\" does not hold a %2").arg(key, QLatin1String(wanted)).toStdString());
}

// The stores of other processes notice a change of the file by its size and its time to the millisecond; a change
// of the same size within one tick of the file system's clock would pass unseen. So each write leaves the file
// later than the one it replaced.
void stampLaterThan(const QString &file, const QDateTime &before) {
    if (!before.isValid() || QFileInfo(file).lastModified() > before)
        return;
    const qint64 ms = before.toMSecsSinceEpoch() + 1;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long(ms % 1000) * 1000000L;
    ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
}

// The file holds the farm's layout and sealed secrets: made 0600 in a 0700 folder before the store first writes it
// (a rewrite keeps the mode of the file it replaces), whatever the umask.
void makePrivate(const QString &file) {
    PrivateFiles::makeFolder(QFileInfo(file).absolutePath());
    PrivateFiles::createFile(file);
}

std::unique_ptr<QSettings> openStore() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Rigwell"),
                                       QStringLiteral("rigwell"));
}

} // namespace

HiCache::HiCache() : m_settings(openStore()) {}

HiCache *HiCache::preInit() {
    if (!instanceSlot()) {
        auto cache = std::unique_ptr<HiCache>(new HiCache());
        // A file of another kind would read as an empty store and be replaced with defaults: every farm would go.
        const QString problem = IniFileCheck::problem(cache->fileName());
        if (!problem.isEmpty() || cache->m_settings->status() != QSettings::NoError) {
            // Nothing was changed, so nothing is written back when the store closes: the file stays as it is.
            throw SettingsFormatError(
                QStringLiteral("The settings file %1 cannot be used: %2. It was left as it is.")
                    .arg(cache->fileName(), problem.isEmpty() ? QStringLiteral("it cannot be read") : problem));
        }
        const QString file = cache->fileName();
        makePrivate(file);
        PrivateFiles::keepToOwner(QFileInfo(file).absolutePath());
        PrivateFiles::keepToOwner(file);  // written before by a program that let the umask decide
        instanceSlot() = cache.release(); // lives until the process ends, like the store it stands for
    }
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
    store(key, std::nullopt);
}

bool HiCache::contains(const QString &key) const {
    return m_settings->contains(key);
}

QString HiCache::fileName() const {
    return m_settings->fileName();
}

void HiCache::reload() {
    if (m_settings->status() != QSettings::NoError)
        m_settings = openStore();
    m_settings->sync(); // nothing of this process is pending: this only reads
}

void HiCache::store(const QString &key, const std::optional<QVariant> &value) {
    const SettingsEdit edit; // the lock; what other processes stored is read first
    // QSettings keeps its first error for good: after a failed write, a fresh one lets this change try again.
    if (m_settings->status() != QSettings::NoError)
        m_settings = openStore();
    const QDateTime lastWrite = QFileInfo(m_settings->fileName()).lastModified();
    const std::optional<QVariant> before =
        m_settings->contains(key) ? std::optional<QVariant>(m_settings->value(key)) : std::nullopt;
    const auto put = [this, &key](const std::optional<QVariant> &v) {
        if (v)
            m_settings->setValue(key, *v);
        else
            m_settings->remove(key);
    };
    put(value);
    makePrivate(m_settings->fileName()); // nothing when the file is there; a removed file comes back private
    // Every change is written at once: a crash must not lose the operator's configuration.
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError) {
        stampLaterThan(m_settings->fileName(), lastWrite);
        return;
    }
    // The file keeps what it had, and so does the store: a later read must not show a change that was lost.
    put(before);
    const QString message = QStringLiteral("写入设置失败: ") + key + QStringLiteral(" -> ") + m_settings->fileName();
    Logger::log(message);
    throw SettingsWriteError(m_settings->fileName());
}
