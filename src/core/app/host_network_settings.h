#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The computer's own network settings, as the change-IP form offers them to the miners: the subnet mask of the
// interface that carries the default route, the default gateway (the kernel's routing table) and the DNS servers of
// the resolver configuration. The parsers take the file text, so they are tested on fixture files.
namespace HostNetworkSettings {

inline constexpr char resolvConfPath[] = "/etc/resolv.conf";
inline constexpr char routeTablePath[] = "/proc/net/route";

// The nameservers of a resolver configuration, in file order: IPv4 addresses only, comment lines and loopback
// resolvers (a local caching stub knows nothing a miner could use) left out.
QStringList nameserversIn(const QString &resolvConfText);

struct DnsLookup {
    bool fileExists = false;
    QStringList servers;
    QString error; // the read failed
};
DnsLookup readDnsServers(const QString &path = QString::fromLatin1(resolvConfPath));

struct DefaultRoute {
    QString interfaceName;
    QString gateway; // dotted IPv4
};
// The default route of a Linux routing table (/proc/net/route): the usable gateway route to 0.0.0.0/0 with the
// lowest metric; absent when there is none.
std::optional<DefaultRoute> defaultRouteIn(const QString &routeTableText);
std::optional<DefaultRoute> readDefaultRoute(const QString &path = QString::fromLatin1(routeTablePath));

// The IPv4 subnet mask of an interface; with no name, of the first running interface that is not loopback.
// Empty when the platform reports none.
QString netmaskOf(const QString &interfaceName);

} // namespace HostNetworkSettings
