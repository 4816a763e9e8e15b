/*
 * Counts open edits in g_depth. Only the outermost edit takes the file lock and reloads the store;
 * nested ones just add to the count, and the last one to close releases the lock.
 */
#include "settings_edit.h"

#include "file_lock.h"
#include "hi_cache.h"
#include "logger.h"
#include "settings_errors.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

int g_depth = 0;
std::unique_ptr<FileLock> g_lock;

} // namespace

SettingsEdit::SettingsEdit() {
    if (g_depth > 0) {
        ++g_depth;
        return;
    }
    HiCache *cache = HiCache::getInstance();
    const QString file = cache->fileName();
    QDir().mkpath(QFileInfo(file).absolutePath()); // a first start: the store writes its folder anyway
    auto lock = std::make_unique<FileLock>(file + QLatin1String(lockSuffix()));
    // On failure g_depth stays 0 and no destructor runs, so a later edit starts again from
    // scratch.
    if (!lock->lock(lockWaitMs)) {
        Logger::log(QStringLiteral("设置文件加锁失败: ") + lock->path() + QStringLiteral(" - ") + lock->errorString());
        throw SettingsWriteError(file);
    }
    g_lock = std::move(lock);
    g_depth = 1;
    // The store is reloaded only once the lock is held, so no other process can write between this
    // read and this edit's writes.
    cache->reload(); // what other processes stored until now
}

SettingsEdit::~SettingsEdit() {
    if (--g_depth == 0)
        g_lock.reset();
}

bool SettingsEdit::isOpen() {
    return g_depth > 0;
}
