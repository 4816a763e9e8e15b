#include "send_message.h"

#include "app/logger.h"
#include "miner/parse_ip_utils.h"

#include <optional>

namespace {

// The values of the address placeholders come from the miners' own replies: only an IPv4 address (or nothing)
// may take their place, so a reply cannot add fields or a second command line.
bool isAddressOrEmpty(const QString &value) {
    return value.isEmpty() || ParseIpUtils::segmentType(value) == 1; // form 1 is a single plain address
}

// Replaces every placeholder with the field's value; false when the field is needed but absent or not an address.
bool fill(QString &text, QLatin1String placeholder, const std::optional<QString> &value, const char *field,
          QString &error) {
    if (text.isEmpty() || !text.contains(placeholder))
        return true;
    if (!value) {
        error = QStringLiteral("%1 is absent, cannot fill %2").arg(QLatin1String(field), placeholder);
        return false;
    }
    if (placeholder != QLatin1String("[%work_ip%]") && !isAddressOrEmpty(*value)) {
        error = QStringLiteral("%1 is not an address, cannot fill %2").arg(QLatin1String(field), placeholder);
        return false;
    }
    text.replace(placeholder, *value);
    return true;
}

// The filled command has the fields and the single line of its template.
bool keepsItsShape(const QString &filled, const QString &message, QString &error) {
    const auto breaks = [](const QString &text) {
        return text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r')) + text.count(QChar(u'\0'));
    };
    if (filled.count(QLatin1Char(',')) == message.count(QLatin1Char(',')) && breaks(filled) == breaks(message))
        return true;
    error = QStringLiteral("the filled command has other fields than its template");
    return false;
}

} // namespace

namespace HiUtils {

QString buildSendMessage(const QString &message, const ScanIpModel &item) {
    QString text = message;
    QString error;
    // The worker-name form of the machine's own address, from an address only.
    const std::optional<QString> workIp =
        item.ip && isAddressOrEmpty(*item.ip)
            ? std::optional<QString>(QString(*item.ip).replace(QLatin1Char('.'), QLatin1Char('x')))
            : std::nullopt;
    const bool filled = fill(text, QLatin1String("[%work_ip%]"), workIp, "ip", error) &&
                        fill(text, QLatin1String("[%ip%]"), item.targetIp, "targetIp", error) &&
                        fill(text, QLatin1String("[%mask%]"), item.mask, "mask", error) &&
                        fill(text, QLatin1String("[%gateway%]"), item.gateway, "gateway", error) &&
                        keepsItsShape(text, message, error);
    if (!filled) {
        Logger::log(QStringLiteral("[buildSendMessage]出现异常 - ") + error);
        return message;
    }
    return text;
}

} // namespace HiUtils
