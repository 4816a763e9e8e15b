#include "settings_sync.h"

#include "app/hi_cache.h"
#include "app/logger.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

SettingsSync::SettingsSync(QObject *parent) : QObject(parent) {
    m_reloadDelay.setSingleShot(true);
    m_reloadDelay.setInterval(50);
    connect(&m_reloadDelay, &QTimer::timeout, this, &SettingsSync::reloadFromStore);
}

void SettingsSync::add(HeldSettings *held) {
    m_held.append(held);
}

void SettingsSync::catchUp() {
    QList<int> found;
    int all = 0;
    for (HeldSettings *held : std::as_const(m_held)) {
        found.append(held->readStore());
        all |= found.last();
    }
    if (!all)
        return;
    Logger::log(QStringLiteral("设置已由其他进程修改, 已重新读取 (%1)").arg(all));
    // Announced once everything is read: a listener may look at any piece.
    for (int i = 0; i < m_held.size(); ++i)
        if (found.at(i))
            m_held.at(i)->announce(found.at(i));
}

void SettingsSync::followStoreChanges() {
    if (m_watcher)
        return;
    const QString file = HiCache::getInstance()->fileName();
    m_watcher = new QFileSystemWatcher(this);
    // The folder too: a write replaces the file by renaming a new one over it, which ends a watch on the file.
    m_watcher->addPath(QFileInfo(file).absolutePath());
    if (QFileInfo::exists(file))
        m_watcher->addPath(file);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_reloadDelay.start(); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_reloadDelay.start(); });
}

void SettingsSync::reloadFromStore() {
    if (m_watcher) {
        const QString file = HiCache::getInstance()->fileName();
        if (!m_watcher->files().contains(file) && QFileInfo::exists(file))
            m_watcher->addPath(file);
    }
    if (SettingsEdit::isOpen()) {
        m_reloadDelay.start(); // a change of this process is under way and reads the store itself
        return;
    }
    try {
        HiCache::getInstance()->reload();
        catchUp();
    } catch (const std::exception &e) {
        // A hand-edited file that cannot be read: what is held stays until the file is mended.
        Logger::log(QStringLiteral("重新读取设置失败: ") + QString::fromUtf8(e.what()));
    }
}
