/*
 * Builds the paths, names and contents of the per-machine monitoring files and writes them.
 * rootFolder and dayFolder give the folder, fileName gives the file, block gives the text of one
 * write and append adds it. checkWritable lets a caller test a folder before any round writes to
 * it.
 */
#include "monitor_log_file.h"

#include "app/file_name_part.h"
#include "app/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace MonitorLogFile {
namespace {

QString safePart(const QString &text) {
    // Empty parts stay empty; the separators around them remain.
    return text.isEmpty() ? text : FileNamePart::safe(text);
}

} // namespace

QString rootFolder() {
    // Relative to the working directory, so the folder moves with wherever the program was
    // started.
    return QDir::currentPath() + QStringLiteral("/Documents/machine_logs");
}

QString dayFolder(const QString &root, const QDate &day) {
    return root + QLatin1Char('/') + day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString fileName(const QString &prefix, const QString &ip, const QString &dna, const QString &type) {
    const QString name = prefix + QLatin1Char('_') + safePart(ip) + QLatin1Char('_') + safePart(dna) +
                         QLatin1Char('_') + safePart(type) + QStringLiteral(".txt");
    // Measured in UTF-8 bytes, as the limit is.
    if (name.toUtf8().size() <= kNameMaxBytes)
        return name;
    // The miner's chip id and model share what the prefix and the address leave; the shorter of the two keeps
    // its whole text when it fits in half.
    const QString head =
        FileNamePart::fitted(prefix, 64) + QLatin1Char('_') + FileNamePart::fitted(safePart(ip), 64) + QLatin1Char('_');
    const QString chip = safePart(dna);
    const QString model = safePart(type);
    // With a 20-byte head, room is 230 and half of it 115. A 40-byte chip id with a 300-byte model
    // gives 40 and 190; a 300-byte chip with a 50-byte model gives 180 and 50; two 200-byte parts
    // get 115 each.
    const int room = kNameMaxBytes - int(head.toUtf8().size()) - 1 - 4; // "_" and ".txt"
    const int chipBytes = int(chip.toUtf8().size());
    const int modelBytes = int(model.toUtf8().size());
    int chipRoom = room / 2;
    if (chipBytes + modelBytes <= room || chipBytes <= room / 2)
        chipRoom = chipBytes;
    else if (modelBytes <= room / 2)
        chipRoom = room - modelBytes;
    return head + FileNamePart::fitted(chip, chipRoom) + QLatin1Char('_') +
           FileNamePart::fitted(model, room - chipRoom) + QStringLiteral(".txt");
}

QByteArray block(const QDateTime &time, const std::optional<QByteArray> &reply) {
    static const QByteArray rule("===========================================================");
    QByteArray text = rule + ' ' + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8() + ' ' + rule + '\n';
    text += '\n';
    // There is no trailing newline, because append puts the blank line between blocks.
    text += reply ? *reply : QByteArray("null");
    return text;
}

std::optional<QString> append(const QString &path, const QByteArray &block) {
    QFile file(path);
    // Read before opening, because opening in append mode creates the file.
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return path + QStringLiteral(": ") + file.errorString();
    const QByteArray text = existed ? QByteArray("\n\n") + block : block;
    if (file.write(text) != text.size() || !file.flush())
        return path + QStringLiteral(": ") + file.errorString();
    file.close();
    if (file.error() != QFileDevice::NoError)
        return path + QStringLiteral(": ") + file.errorString();
    return std::nullopt;
}

std::optional<QString> createDirectoryIfNotExists(const QString &path) {
    if (QFileInfo(path).isDir()) {
        Logger::log(QStringLiteral("文件夹已存在: ") + path);
        return std::nullopt;
    }
    if (!QDir().mkpath(path))
        return path + QStringLiteral(": cannot create the folder");
    Logger::log(QStringLiteral("创建了文件夹: ") + path);
    return std::nullopt;
}

std::optional<QString> checkWritable(const QString &path) {
    if (const std::optional<QString> error = createDirectoryIfNotExists(path))
        return error;
    // The probe is removed when it goes out of scope; only its creation is tested.
    QTemporaryFile probe(path + QStringLiteral("/.write-check-XXXXXX"));
    if (!probe.open())
        return path + QStringLiteral(": ") + probe.errorString();
    return std::nullopt;
}

} // namespace MonitorLogFile
