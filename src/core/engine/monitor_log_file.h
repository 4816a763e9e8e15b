#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The daily monitoring files: one text file per machine and day below the documents folder, each write one block
// of a time line, an empty line and the machine's reply.
namespace MonitorLogFile {

// "<working directory>/Documents/machine_logs".
QString rootFolder();
// The day's folder below `root`: "yyyy-MM-dd".
QString dayFolder(const QString &root, const QDate &day);
// The longest name a Linux file system takes, in bytes of UTF-8.
constexpr int kNameMaxBytes = 255;
// prefix + "_" + ip + "_" + dna + "_" + type + ".txt". The parts a miner reports (dna, type) are made safe so the
// name stays one file inside its folder; empty parts stay empty. A name longer than kNameMaxBytes has its long parts
// cut to fit, each with a hash of its whole text (FileNamePart::fitted), so it stays one machine's own name.
QString fileName(const QString &prefix, const QString &ip, const QString &dna, const QString &type);
// The block of one write: the time line, an empty line and the reply as received (the text null when absent).
QByteArray block(const QDateTime &time, const std::optional<QByteArray> &reply);
// Appends the block after "\n\n" to an existing file, or starts the file with it, and flushes. The error text
// when the whole block could not be written.
std::optional<QString> append(const QString &path, const QByteArray &block);
// Makes the folder with its missing parents, logging "文件夹已存在: " or "创建了文件夹: " and the path; the error
// text when it cannot be made.
std::optional<QString> createDirectoryIfNotExists(const QString &path);
// The folder exists (or is made) and a file can be created in it; the error text otherwise.
std::optional<QString> checkWritable(const QString &path);

} // namespace MonitorLogFile
