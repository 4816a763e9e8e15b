/*
 * Turns a Q905 board's web-console login into its parts. parseChallenge reads the challenge out of
 * a "/get_auth.cgi" reply, and token appends a shortened password digest to that challenge. The
 * URL builders all start from serverUrl, so the challenge, dashboard and console addresses share
 * one scheme, host and port. A caller fetches challengeUrl, passes the status and body to
 * parseChallenge, and builds the token for consoleUrl only when ok() holds.
 */
#include "console_login.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

namespace ConsoleLogin {
namespace {

Challenge failed(const QString &reason) {
    return {QString(), QStringLiteral("获取随机数时发生错误: ") + reason};
}

} // namespace

Challenge parseChallenge(int statusCode, const QByteArray &body) {
    if (statusCode != 200)
        return {QString(), QStringLiteral("获取随机数失败，状态码: ") + QString::number(statusCode)};
    const QString text = QString::fromUtf8(body);
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
    // close < open also covers a "}" that comes only before the first "{": for "}{", open is 1 and
    // close is 0, so there is no object.
    if (open < 0 || close < open)
        return failed(QStringLiteral("no JSON object in the reply"));
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    QString json = text.mid(open, close - open + 1).remove(whitespace);
    // Once whitespace is gone, a trailing comma sits right before the brace, as in
    // {"auth":"x","code":"y",}. The comma at size-2 is dropped so that QJsonDocument accepts the
    // text.
    if (json.endsWith(QLatin1String(",}")))
        json.remove(json.size() - 2, 1);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failed(parseError.errorString());
    const QJsonObject object = document.object();
    if (!object.value(QStringLiteral("auth")).isString())
        return failed(QStringLiteral("member \"auth\" is missing or not text"));
    // "code" only has to be text; its value is never used.
    if (!object.value(QStringLiteral("code")).isString())
        return failed(QStringLiteral("member \"code\" is missing or not text"));
    return {object.value(QStringLiteral("auth")).toString(), QString()};
}

QString token(const QString &challenge, const QString &password) {
    // toHex gives 64 lower-case digits for the 32-byte digest, and left(24) keeps the first 24 of
    // them.
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex();
    return challenge + QString::fromLatin1(digest.left(24));
}

QUrl serverUrl(const QString &ip, quint16 port) {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(ip, QUrl::StrictMode);
    if (port != 80)
        url.setPort(port);
    return url;
}

QUrl challengeUrl(const QString &ip, quint16 port, qint64 nowMs) {
    QUrl url = serverUrl(ip, port);
    url.setPath(QStringLiteral("/get_auth.cgi"));
    url.setQuery(QStringLiteral("num=") + QString::number(nowMs));
    return url;
}

QUrl dashboardUrl(const QString &ip, quint16 port) {
    QUrl url = serverUrl(ip, port);
    url.setPath(QStringLiteral("/dashboard.cgi"));
    return url;
}

QUrl consoleUrl(const QString &ip, quint16 port, const QString &token) {
    QUrl url = serverUrl(ip, port);
    url.setQuery(QStringLiteral("auth=") + QString::fromLatin1(QUrl::toPercentEncoding(token)), QUrl::StrictMode);
    return url;
}

} // namespace ConsoleLogin
