#pragma once

#include <QString>
#include <QStringList>

// The operator's segment forms (a.b.c.d, a.b.c.x-y, a.b.x1-x2.y1-y2, a.b.x1-x2.d) expanded into
// addresses, and the loopback rule the simulator lives by.
namespace SimAddressRange {

// Addresses in canonical dotted form; on a malformed segment or a reversed range returns false
// and explains why in `error`.
bool expand(const QString &segment, QStringList *addresses, QString *error);

// True for an IPv4 address inside 127.0.0.0/8.
bool isLoopback(const QString &address);

// The address in canonical dotted form ("127.001.0.5" -> "127.1.0.5"); empty when it is not IPv4.
QString canonical(const QString &address);

} // namespace SimAddressRange
