/*
 * Builds a self-submitting login page and stores it as a private file. write() first asks folder()
 * for a directory that exists, is not a link, belongs to the current user and has no group or
 * other permissions, then creates a uniquely named file there from html(). removeAll() deletes
 * every file in that folder whose name matches the pattern of the same template, so pages left by
 * an earlier run can be cleared.
 */
#include "auto_login_page.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <unistd.h>

namespace AutoLoginPage {
namespace {

const QString kFolderName = QStringLiteral("rigwell-console");
// QTemporaryFile replaces the six X's with a fresh unique string; kNameFilter below matches
// exactly the names this template can produce, which is what removeAll() relies on.
const QString kNameTemplate = QStringLiteral("orvane_tessel_miner_Q9_XXXXXX.html");
const QString kNameFilter = QStringLiteral("orvane_tessel_miner_Q9_*.html");
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QString escaped(const QString &value) {
    // toHtmlEscaped covers <, >, & and the double quote; the apostrophe is added so a value also
    // stays inert inside a single-quoted attribute.
    return value.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

} // namespace

QString html(const QUrl &action, const QString &user, const QString &password) {
    // Well-formed markup (closed tags, no "<" or "&" in the script), so the page also reads as XML.
    return QStringLiteral("<!DOCTYPE html>\n"
                          "<html><head><meta charset=\"utf-8\"/><title>Login</title></head>\n"
                          "<body>\n"
                          "<form id=\"autoLoginForm\" method=\"post\" action=\"%1\" accept-charset=\"UTF-8\">\n"
                          "<input type=\"hidden\" name=\"username\" value=\"%2\"/>\n"
                          "<input type=\"hidden\" name=\"password\" value=\"%3\"/>\n"
                          "</form>\n"
                          "<script>window.onload = function () { setTimeout(function () "
                          "{ document.getElementById(\"autoLoginForm\").submit(); }, 50); };</script>\n"
                          "</body></html>\n")
        .arg(escaped(action.toString(QUrl::FullyEncoded)), escaped(user), escaped(password));
}

QString folder(QString *error) {
    // The runtime folder is the user's own (Qt insists on 0700) and is emptied when the session ends.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString path = base + QLatin1Char('/') + kFolderName;
    QDir().mkpath(base);
    // Creating the folder fails harmlessly when it already exists; the checks below decide whether
    // an existing one may be used, and `error` must point somewhere because it is written on
    // refusal.
    QDir().mkdir(path, kOwnerOnly);
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid()) {
        *error = QStringLiteral("not a private folder: ") + path;
        return QString();
    }
    constexpr QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The mode is changed only when some group or other bit is set.
    if ((info.permissions() & others) && !QFile::setPermissions(path, kOwnerOnly)) {
        *error = QStringLiteral("cannot make the folder private: ") + path;
        return QString();
    }
    return path;
}

QString write(const QUrl &action, const QString &user, const QString &password, QString *error) {
    const QString dir = folder(error);
    if (dir.isEmpty())
        return QString();
    // A new name each time, created with O_EXCL and mode 0600 before a byte is written.
    QTemporaryFile file(dir + QLatin1Char('/') + kNameTemplate);
    file.setAutoRemove(false);
    if (!file.open()) {
        *error = file.errorString();
        return QString();
    }
    const QByteArray bytes = html(action, user, password).toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    const QString path = file.fileName();
    file.close();
    if (!written) {
        *error = file.errorString();
        QFile::remove(path);
        return QString();
    }
    return path;
}

int removeAll() {
    QString error;
    const QString dir = folder(&error);
    if (dir.isEmpty())
        return 0;
    int removed = 0;
    for (const QString &name : QDir(dir).entryList({kNameFilter}, QDir::Files | QDir::Hidden))
        removed += QFile::remove(dir + QLatin1Char('/') + name) ? 1 : 0;
    return removed;
}

} // namespace AutoLoginPage
