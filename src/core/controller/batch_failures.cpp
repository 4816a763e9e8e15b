/*
 * Turns a batch outcome into failure records, and those records into the bytes of a CSV file.
 * fromOutcome walks failList then skipList and looks up each address's reason. toCsv writes one
 * row per record, passing the address and the rendered reason through csvCell, which turns a
 * formula-looking start into text and applies CSV quoting.
 */
#include "batch_failures.h"

#include <QDateTime>

namespace BatchFailures {
namespace {

QString csvCell(QString value) {
    // "=", "+", "-" and "@" start a formula in a spreadsheet; a tab or carriage return can too.
    if (!value.isEmpty() && QStringLiteral("=+-@\t\r").contains(value.front()))
        value.prepend(QLatin1Char('\''));
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n')) ||
        value.contains(QLatin1Char('\r')) || value.startsWith(QLatin1Char('\''))) {
        // Quotes are doubled inside a quoted cell: a"b becomes "a""b".
        value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        value = QLatin1Char('"') + value + QLatin1Char('"');
    }
    return value;
}

} // namespace

QList<BatchFailure> fromOutcome(const MachineOperationOutcome &outcome) {
    QList<BatchFailure> failures;
    for (const QString &ip : outcome.failList)
        failures.append({ip, false, outcome.reasons.value(ip)});
    for (const QString &ip : outcome.skipList)
        failures.append({ip, true, outcome.reasons.value(ip)});
    return failures;
}

QByteArray toCsv(const QList<BatchFailure> &failures) {
    // CRLF line ends throughout, the header included.
    QString text = QStringLiteral("ip,result,reason\r\n");
    for (const BatchFailure &failure : failures) {
        text += csvCell(failure.ip) + QLatin1Char(',') +
                (failure.skipped ? QStringLiteral("skipped") : QStringLiteral("failed")) + QLatin1Char(',') +
                csvCell(renderUiText(failure.reason)) + QStringLiteral("\r\n");
    }
    // A byte-order mark, so that a spreadsheet reads the Chinese reasons as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString csvFileName(qint64 nowMs) {
    // The name holds local time to the second, so two exports in one second to the same folder
    // share a name and the later commit replaces the earlier file.
    return QStringLiteral("failed_machines_") +
           QDateTime::fromMSecsSinceEpoch(nowMs).toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".csv");
}

} // namespace BatchFailures
