#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Hands an address or a local file to the desktop's browser and keeps an eye on the launcher for a while: one that
// ends at once with an error (no browser registered with it, a browser that cannot start) is reported, which the
// desktop's own URL handler never does (it only says whether a launcher could be started).
namespace BrowserLauncher {

// How long an early end of the launcher counts as its failure. A browser that keeps running, or a launcher that
// hands over to a running browser and ends well, is taken at its word.
constexpr int watchMs = 10000;

// The program that opens an address: xdg-open, else the first of $BROWSER, else x-www-browser or sensible-browser;
// empty when none is installed.
QString program();

// False when no launcher could be found or started; `failed` runs later with the launcher's exit status (-1 when it
// crashed or could not start) if it ends with an error within watchMs.
bool open(const QUrl &url, std::function<void(int exitStatus)> failed);

} // namespace BrowserLauncher
