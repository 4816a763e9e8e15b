#pragma once

// One change of the settings store, made as a read-modify-write under a lock that every process on the store
// shares (a lock file beside the settings file): opening the edit waits for the lock and reads the file again, so
// the change applies to what is stored now, not to an older copy held in memory; its writes reach the file before
// the edit closes and the lock is released. An edit opened while one is open joins it. Every write of HiCache runs
// in one. Main thread only.
class SettingsEdit {
public:
    // How long a change waits for another process's change to end.
    static constexpr int lockWaitMs = 30 * 1000;

    // Throws SettingsWriteError when the lock cannot be had: the folder cannot be written, or another process
    // keeps the lock longer than lockWaitMs.
    SettingsEdit();
    ~SettingsEdit();
    SettingsEdit(const SettingsEdit &) = delete;
    SettingsEdit &operator=(const SettingsEdit &) = delete;

    static bool isOpen();
    // The lock file of a settings file.
    static const char *lockSuffix() { return ".edit.lock"; }
};
