/*
 * Formats a running scan's progress and the stopped message as UiText, keyed by text ids with
 * named parameters. Counts use grouped thousands. line chooses between two keys, depending on
 * whether ScanProgress can estimate the time left. duration rounds up to whole seconds before
 * splitting into hours, minutes and seconds.
 */
#include "scan_progress_text.h"

#include <QLocale>

namespace ScanProgressText {
namespace {

QString number(int value) {
    return QLocale(QLocale::English).toString(value); // 65,536 in both languages
}

} // namespace

UiText line(const ScanProgress &progress) {
    QList<QPair<QString, QString>> params{{QStringLiteral("done"), number(progress.addressesDone)},
                                          {QStringLiteral("total"), number(progress.addressesTotal)},
                                          {QStringLiteral("found"), number(progress.machinesFound)}};
    const std::optional<qint64> remaining = progress.remainingMs();
    // Without an estimate the key without a "left" parameter is used, so no empty time appears.
    if (!remaining)
        return UiText(QStringLiteral("扫描进度"), params);
    params.append({QStringLiteral("left"), duration(*remaining)});
    return UiText(QStringLiteral("扫描进度及剩余时间"), params);
}

QString duration(qint64 ms) {
    // Negative input is clamped to 0, and seconds round up: 1 ms gives "0:01", and 245,001 ms
    // gives 246 s, which reads "4:06".
    const qint64 seconds = (qMax<qint64>(0, ms) + 999) / 1000;
    const auto twoDigits = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (seconds < 3600)
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(twoDigits(seconds % 60));
    // Hours are not padded, minutes and seconds are: 3,725 s gives 1, 62 % 60 = 2 and 5, which
    // reads "1:02:05".
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(twoDigits(seconds / 60 % 60), twoDigits(seconds % 60));
}

UiText stopped(int storedCount) {
    return UiText(QStringLiteral("扫描已停止"), {{QStringLiteral("count"), number(storedCount)}});
}

} // namespace ScanProgressText
