/*
 * Formats the plain-text API status lines; each helper calls line() with a fixed status letter,
 * code and message prefix.
 */
#include "sim_replies.h"

namespace SimStatusText {

// For example status 'E', code 14, "Invalid command" and now 100 give
// "STATUS=E,When=100,Code=14,Msg=Invalid command|".
QByteArray line(char status, int code, const QString &message, qint64 now) {
    return "STATUS=" + QByteArray(1, status) + ",When=" + QByteArray::number(now) +
           ",Code=" + QByteArray::number(code) + ",Msg=" + message.toUtf8() + "|";
}

QByteArray invalidCommand(qint64 now) {
    return line('E', 14, QStringLiteral("Invalid command"), now);
}

QByteArray setOk(const QString &detail, qint64 now) {
    return line('S', 119, QStringLiteral("ASC 0 set OK: ") + detail, now);
}

QByteArray setInfo(const QString &detail, qint64 now) {
    return line('I', 118, QStringLiteral("ASC 0 set info: ") + detail, now);
}

QByteArray setFailed(const QString &reason, qint64 now) {
    return line('E', 120, QStringLiteral("ASC 0 set failed: ") + reason, now);
}

} // namespace SimStatusText
