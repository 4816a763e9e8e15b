#pragma once

#include <QString>
#include <optional>

// Small helpers shared by the screens and the engine. Other headers add their own functions to this namespace.
namespace HiUtils {

// Absent when the text is one of the four IP segment forms (or empty: the required-field rule reports that),
// otherwise the message key "网段不合法请检查格式".
std::optional<QString> validatorSegment(const QString &text);

} // namespace HiUtils
