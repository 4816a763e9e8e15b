#pragma once

#include <QString>

// The per-user files that hold the farm's layout and sealed secrets (the settings file, the database, the key file)
// and their folders are the user's alone, whatever the umask: folders 0700, files 0600.
namespace PrivateFiles {

// Makes the folder with its missing parents, each one it makes 0700; folders that exist are left as they are.
// False when it cannot be made.
bool makeFolder(const QString &path);
// Creates an empty file of mode 0600 when nothing is at the path yet. False when nothing was created (something
// is there already, or it cannot be made).
bool createFile(const QString &path);
// A folder or regular file of ours loses the rights of group and others (0755 becomes 0700, 0644 becomes 0600).
// A link, or anything else at the path, is left as it is.
void keepToOwner(const QString &path);

} // namespace PrivateFiles
