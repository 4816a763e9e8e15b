#pragma once

#include "app/settings_edit.h"

#include <QList>
#include <QObject>
#include <QTimer>

class QFileSystemWatcher;

// What a look at the settings store found changed, one bit per kind (the reload log line shows their sum).
namespace SettingsChange {
enum : int {
    Usage = 1,
    Places = 2,
    Segments = 4,
    Pools = 8,
    Triggers = 16,
    Schedules = 32,
    Loop = 64,
    Scan = 128,
};
} // namespace SettingsChange

// A piece of the configuration that this process holds in memory, read from the settings store.
class HeldSettings {
public:
    virtual ~HeldSettings() = default;
    // Reads what the store holds now; returns the SettingsChange bits of what differs from what was held.
    virtual int readStore() = 0;
    // Tells its listeners what readStore found changed (another process changed it).
    virtual void announce(int changes) = 0;
};

// Keeps every piece of held configuration in step with the one settings store that the window, rigwell-cli and the
// daemon share. A change is a read-modify-write under the store's lock: all pieces first read what the others
// stored (and announce it), then the one change applies and is written before the lock goes. Main thread only.
class SettingsSync : public QObject {
    Q_OBJECT
public:
    explicit SettingsSync(QObject *parent = nullptr);

    // Held pieces are asked in the order they were added; each lives as long as this object.
    void add(HeldSettings *held);

    // Takes in what the store holds now and announces what others changed.
    void catchUp();
    // Runs one change under the store's lock after catching up; when the change throws, `state` is put back as it
    // was before it, and the error goes on to the caller.
    template <typename State, typename Change> void transact(State &state, Change &&change) {
        const SettingsEdit edit;
        catchUp();
        const State before = state;
        try {
            change();
        } catch (...) {
            state = before;
            throw;
        }
    }

    // Follows changes that other processes make to the store (a file watch); the window and the daemon call it.
    void followStoreChanges();
    // Reads the store again now and announces what another process changed (the file watch calls it).
    void reloadFromStore();

private:
    QList<HeldSettings *> m_held;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_reloadDelay; // the writes of another change come in bursts: one reading after the last
};
