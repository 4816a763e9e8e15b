/*
 * Finds the refusal message in a miner's reply, or nothing when the reply is not a refusal.
 * messageOf parses a reply that starts with "{" as JSON. Otherwise it reads "STATUS=" text, and
 * failing that it looks for known refusal phrases. Every message passes through cut, which trims
 * it, falls back to the whole reply when it is empty, and caps its length.
 */
#include "miner_refusal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace MinerRefusal {
namespace {

bool isErrorStatus(const QString &status) {
    // Status "E" and "F" count as refusals; any other status is not one.
    return status == QLatin1String("E") || status == QLatin1String("F");
}

QString cut(QString message, const QString &reply) {
    message = message.trimmed();
    if (message.isEmpty())
        message = reply.trimmed();
    // A longer message keeps kMaxMessageChars - 1 characters plus an ellipsis, so the result is
    // exactly kMaxMessageChars long.
    if (message.size() > kMaxMessageChars)
        message = message.left(kMaxMessageChars - 1) + QChar(0x2026);
    return message;
}

// {"STATUS":"E","Msg":...}, {"STATUS":{"STATUS":"E","Msg":...}} or {"STATUS":[{"STATUS":"E","Msg":...}]}.
std::optional<QString> fromJson(const QJsonObject &object, const QString &reply) {
    QJsonValue status = object.value(QLatin1String("STATUS"));
    // An empty array gives an undefined value, which fails the isString check below and yields no
    // message.
    if (status.isArray())
        status = status.toArray().at(0);
    QJsonObject holder = object;
    if (status.isObject()) {
        holder = status.toObject();
        status = holder.value(QLatin1String("STATUS"));
    }
    if (!status.isString() || !isErrorStatus(status.toString()))
        return std::nullopt;
    return cut(holder.value(QLatin1String("Msg")).toString(), reply);
}

// STATUS=E,When=...,Code=14,Msg=Invalid command|
std::optional<QString> fromText(const QString &reply) {
    const qsizetype at = reply.indexOf(QLatin1String("STATUS="));
    if (at < 0)
        return std::nullopt;
    // The single character after "STATUS=" is the status letter.
    if (!isErrorStatus(reply.mid(at + 7, 1)))
        return std::nullopt;
    const qsizetype end = reply.indexOf(QLatin1Char('|'), at);
    const QString section = reply.mid(at, end < 0 ? -1 : end - at);
    const qsizetype msg = section.indexOf(QLatin1String("Msg="));
    // For "STATUS=E,When=...,Code=14,Msg=Invalid command|", the section ends before "|", and
    // "Invalid command" is returned. Without "Msg=", the whole section is returned.
    return cut(msg < 0 ? section : section.mid(msg + 4), reply);
}

} // namespace

std::optional<QString> messageOf(const QString &reply) {
    const QString trimmed = reply.trimmed();
    if (trimmed.startsWith(QLatin1Char('{'))) {
        const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8());
        if (document.isObject())
            return fromJson(document.object(), reply);
    }
    if (trimmed.contains(QLatin1String("STATUS=")))
        return fromText(trimmed);
    if (trimmed.contains(QLatin1String("set failed"), Qt::CaseInsensitive) ||
        trimmed.contains(QLatin1String("invalid command"), Qt::CaseInsensitive))
        return cut(trimmed, reply);
    return std::nullopt;
}

} // namespace MinerRefusal
