#pragma once

#include <QString>
#include <QUrl>

// The local page that logs the browser in to an ordinary board's web console: a form that posts the
// user name and password to the board and submits itself 50 ms after loading. It carries a password, so each
// page is a new file created exclusively with mode 0600 in a folder only this user can enter, and is removed
// soon after the browser has read it (and, should the program end first, at its next start).
namespace AutoLoginPage {

// The page's HTML; every value is escaped, so no user name, password or address can add markup.
QString html(const QUrl &action, const QString &user, const QString &password);

// The private folder the pages are written to (created with mode 0700 when missing); empty with `error` set when it
// cannot be made private.
QString folder(QString *error);

// Writes a new page and returns its path; empty with `error` set when it could not be written whole.
QString write(const QUrl &action, const QString &user, const QString &password, QString *error);

// Removes every page left in the folder; the number removed.
int removeAll();

} // namespace AutoLoginPage
