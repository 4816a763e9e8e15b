#pragma once

#include "engine/scan_progress.h"
#include "port/ui_port.h"

// How a running scan reads for the person, in the window beside its progress bar and on the command line's
// terminal: "1,204 / 65,536 addresses scanned · 312 machines found · about 4:05 left".
namespace ScanProgressText {

// The line of a running scan; the time left only once it can be estimated.
UiText line(const ScanProgress &progress);
// A duration as "m:ss", or "h:mm:ss" from an hour on; whole seconds, rounded up.
QString duration(qint64 ms);
// The message of a scan the operator stopped: what it stored stays.
UiText stopped(int storedCount);

} // namespace ScanProgressText
