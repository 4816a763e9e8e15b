/*
 * Checks an IP segment text by asking ParseIpUtils::segmentType: a non-zero type counts as valid.
 * A parser exception is logged and the text is then reported as invalid.
 */
#include "hi_utils.h"

#include "logger.h"
#include "miner/parse_ip_utils.h"

#include <exception>

namespace HiUtils {

std::optional<QString> validatorSegment(const QString &text) {
    static const QString invalid = QStringLiteral("网段不合法请检查格式");
    if (text.isEmpty())
        return std::nullopt;
    try {
        if (ParseIpUtils::segmentType(text) != 0)
            return std::nullopt;
    } catch (const std::exception &e) {
        Logger::log(QStringLiteral("[validatorSegment]校验网段合法性 出现异常 - ") + QString::fromUtf8(e.what()));
    }
    return invalid;
}

} // namespace HiUtils
