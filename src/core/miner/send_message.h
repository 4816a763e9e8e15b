#pragma once

#include "model/scan_ip_model.h"

#include <QString>

namespace HiUtils {

// Fills the placeholders of a command for one machine just before it is sent:
// "[%work_ip%]" with the item's ip written with "x" for "." (192x168x1x10), then "[%ip%]" with
// targetIp, "[%mask%]" with mask and "[%gateway%]" with gateway. These values come from the miners' replies:
// each must be an IPv4 address or empty, and the filled command must keep its template's commas and lines.
// When a placeholder's field is absent or refused, the error is logged and the message comes back exactly as
// it came in.
QString buildSendMessage(const QString &message, const ScanIpModel &item);

} // namespace HiUtils
