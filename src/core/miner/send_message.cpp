#include "send_message.h"

#include "app/logger.h"

#include <optional>

namespace {

// Replaces every placeholder with the field's value; false when the field is needed but absent.
bool fill(QString &text, QLatin1String placeholder, const std::optional<QString> &value, const char *field,
          QString &error) {
    if (text.isEmpty() || !text.contains(placeholder))
        return true;
    if (!value) {
        error = QStringLiteral("%1 is absent, cannot fill %2").arg(QLatin1String(field), placeholder);
        return false;
    }
    text.replace(placeholder, *value);
    return true;
}

} // namespace

namespace HiUtils {

QString buildSendMessage(const QString &message, const ScanIpModel &item) {
    QString text = message;
    QString error;
    const std::optional<QString> workIp =
        item.ip ? std::optional<QString>(QString(*item.ip).replace(QLatin1Char('.'), QLatin1Char('x'))) : std::nullopt;
    const bool filled = fill(text, QLatin1String("[%work_ip%]"), workIp, "ip", error) &&
                        fill(text, QLatin1String("[%ip%]"), item.targetIp, "targetIp", error) &&
                        fill(text, QLatin1String("[%mask%]"), item.mask, "mask", error) &&
                        fill(text, QLatin1String("[%gateway%]"), item.gateway, "gateway", error);
    if (!filled) {
        Logger::log(QStringLiteral("[buildSendMessage]出现异常 - ") + error);
        return message;
    }
    return text;
}

} // namespace HiUtils
