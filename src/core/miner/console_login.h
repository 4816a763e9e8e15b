#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The pieces of a login to a miner's own web console: the challenge a Q905 board hands out, the token
// made from it, and the addresses the browser is sent to. Plain HTTP, on port 80 unless told otherwise.
namespace ConsoleLogin {

// The challenge of a "/get_auth.cgi" reply, or the reason it has none. The boards write it loosely
// (line breaks, blanks, a comma before the closing brace), so only the part from the first "{" to the last "}"
// is read, without whitespace.
struct Challenge {
    QString auth;  // empty when `error` is set
    QString error; // "获取随机数失败，状态码: 500", "获取随机数时发生错误: ..."
    bool ok() const { return error.isEmpty(); }
};
Challenge parseChallenge(int statusCode, const QByteArray &body);

// The challenge followed by the first 24 lower-case hex digits of SHA-256 over the password's UTF-8 bytes.
QString token(const QString &challenge, const QString &password);

// "http://<ip>[:port]/get_auth.cgi?num=<nowMs>"
QUrl challengeUrl(const QString &ip, quint16 port, qint64 nowMs);
// "http://<ip>[:port]/dashboard.cgi": where the auto-login form posts.
QUrl dashboardUrl(const QString &ip, quint16 port);
// "http://<ip>[:port]?auth=<token>": the token is percent-encoded, so a challenge carrying "&", "#" or "/"
// stays inside the auth value and cannot change where the browser goes.
QUrl consoleUrl(const QString &ip, quint16 port, const QString &token);
// The web server's address alone, "http://<ip>[:port]": what log lines show instead of the token.
QUrl serverUrl(const QString &ip, quint16 port);

} // namespace ConsoleLogin
