#pragma once

#include <QString>
#include <optional>

// Where an export may write: a regular file (replaced whole) or a name nothing holds yet. Anything else at the path
// (a device, a FIFO, a socket, a folder) is refused and left as it is: replacing it would destroy what it stands for.
namespace ExportTarget {

// Why nothing may be written at `path`, or absent when it holds a regular file (or a link to one) or nothing. The
// text names the path and what is there, for the operator.
std::optional<QString> refusal(const QString &path);

} // namespace ExportTarget
