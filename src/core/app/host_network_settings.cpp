/*
 * Gathers the computer's DNS servers, default gateway and subnet mask. Reading is kept apart from
 * parsing: readDnsServers and readDefaultRoute only open a file and pass a bounded amount of its
 * text to nameserversIn and defaultRouteIn. netmaskOf asks Qt's interface list instead, and a
 * route's interfaceName is the kind of name it accepts.
 */
#include "host_network_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>

namespace HostNetworkSettings {
namespace {

bool isDottedIpv4(const QString &text) {
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    if (!dotted.match(text).hasMatch())
        return false;
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

// An address of the routing table: 8 hex digits, the first byte of the address last.
std::optional<QString> routeAddress(const QString &hex) {
    bool ok = false;
    const quint32 value = hex.toUInt(&ok, 16);
    if (!ok || hex.size() != 8)
        return std::nullopt;
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value & 0xff)
        .arg((value >> 8) & 0xff)
        .arg((value >> 16) & 0xff)
        .arg((value >> 24) & 0xff);
}

} // namespace

QStringList nameserversIn(const QString &resolvConfText) {
    // Anchored at the line start, so commented-out lines never count.
    static const QRegularExpression nameserver(QStringLiteral("^[ \\t]*nameserver[ \\t]+(\\S+)"),
                                               QRegularExpression::MultilineOption);
    QStringList servers;
    for (QRegularExpressionMatchIterator it = nameserver.globalMatch(resolvConfText); it.hasNext();) {
        const QString candidate = it.next().captured(1);
        if (isDottedIpv4(candidate) && !QHostAddress(candidate).isLoopback())
            servers << candidate;
    }
    return servers;
}

DnsLookup readDnsServers(const QString &path) {
    DnsLookup lookup;
    // A missing file is reported through fileExists with no error text, so callers can tell "no
    // resolver file" apart from "unreadable file".
    lookup.fileExists = QFileInfo::exists(path);
    if (!lookup.fileExists)
        return lookup;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        lookup.error = file.errorString();
        return lookup;
    }
    constexpr qint64 maxBytes = 64 * 1024; // a resolver configuration is a few lines
    // Only the first 64 KiB is parsed, so a nameserver line beyond that is not seen. Bytes that
    // are not valid UTF-8 become replacement characters rather than failing the read.
    lookup.servers = nameserversIn(QString::fromUtf8(file.read(maxBytes)));
    return lookup;
}

std::optional<DefaultRoute> defaultRouteIn(const QString &routeTableText) {
    constexpr quint32 up = 0x1;
    constexpr quint32 viaGateway = 0x2;
    std::optional<DefaultRoute> best;
    qint64 bestMetric = 0;
    const QStringList lines = routeTableText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line names the columns
        // The columns used are 0 interface, 1 destination, 2 gateway, 3 flags in hex, 6 metric and
        // 7 mask. Any line with fewer than eight columns is skipped.
        const QStringList fields = lines[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (fields.size() < 8)
            continue;
        bool flagsOk = false;
        bool metricOk = false;
        const quint32 flags = fields[3].toUInt(&flagsOk, 16);
        const qint64 metric = fields[6].toLongLong(&metricOk);
        const std::optional<QString> gateway = routeAddress(fields[2]);
        // Both the up bit and the gateway bit must be set: flags 0003 passes, while 0001 (a route
        // with no gateway) is skipped.
        if (!flagsOk || !metricOk || !gateway || (flags & (up | viaGateway)) != (up | viaGateway))
            continue;
        if (routeAddress(fields[1]) != QStringLiteral("0.0.0.0") ||
            routeAddress(fields[7]) != QStringLiteral("0.0.0.0"))
            continue;
        // Only a strictly lower metric replaces the current best, so among equal metrics the
        // earliest line in the table wins.
        if (!best || metric < bestMetric) {
            best = DefaultRoute{fields[0], *gateway};
            bestMetric = metric;
        }
    }
    return best;
}

std::optional<DefaultRoute> readDefaultRoute(const QString &path) {
    QFile file(path);
    // A missing or unreadable file gives no route, the same result as a table without a default
    // route.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    constexpr qint64 maxBytes = 1024 * 1024;
    return defaultRouteIn(QString::fromUtf8(file.read(maxBytes)));
}

QString netmaskOf(const QString &interfaceName) {
    // Returns the first IPv4 entry with a non-null mask. A name Qt does not know gives an
    // interface with no entries, and so the empty text.
    const auto maskOf = [](const QNetworkInterface &interface) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.netmask().isNull())
                return entry.netmask().toString();
        return QString();
    };
    if (!interfaceName.isEmpty())
        return maskOf(QNetworkInterface::interfaceFromName(interfaceName));
    // Without a name, interfaces are tried in Qt's order, skipping loopback interfaces and any
    // that are not running; the first with an IPv4 mask wins.
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsRunning) && !flags.testFlag(QNetworkInterface::IsLoopBack))
            if (const QString mask = maskOf(interface); !mask.isEmpty())
                return mask;
    }
    return QString();
}

} // namespace HostNetworkSettings
