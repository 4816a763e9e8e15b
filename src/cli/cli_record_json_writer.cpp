/*
 * Builds, once per writer, a table of member pointers and ready-made key prefixes in the order
 * that MachineLogModel::toJson's object lists its keys. It then appends each record by walking
 * that table. Absent values print as null, integers print as decimals, and texts go through
 * appendText.
 */
#include "cli_record_json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>

IndentedRecordWriter::IndentedRecordWriter() {
    // Member pointers by declared field position; the object's key order picks them.
    QList<Member> declared;
#define RIGWELL_TEXT_MEMBER(name) declared << Member{&MachineLogModel::name, nullptr};
#define RIGWELL_INT_MEMBER(name) declared << Member{nullptr, &MachineLogModel::name};
#define RIGWELL_MEMBER(kind, name) RIGWELL_##kind##_MEMBER(name)
    // RIGWELL_MACHINE_LOG_FIELDS expands RIGWELL_MEMBER(kind, name) once per field, and token
    // pasting picks the TEXT or INT form. Each entry therefore sets exactly one of its two
    // pointers, and the entries stay in declaration order, which declared[fieldIndex(key)] relies
    // on.
    RIGWELL_MACHINE_LOG_FIELDS(RIGWELL_MEMBER)
#undef RIGWELL_MEMBER
#undef RIGWELL_INT_MEMBER
#undef RIGWELL_TEXT_MEMBER
    const QStringList keys = MachineLogModel().toJson().keys(); // in the order the writer puts them
    for (const QString &key : keys) {
        m_members << declared[MachineLogModel::fieldIndex(key)];
        // Eight blanks put members one level deeper than the four-blank braces. For example, key
        // "ip" gives the prefix `        "ip": `.
        m_prefixes << QByteArray(8, ' ') + '"' + key.toUtf8() + "\": ";
    }
}

void IndentedRecordWriter::append(const MachineLogModel &record, QByteArray &out) const {
    out += "    {\n";
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        // The separator goes before every member but the first, so the last member has no trailing
        // comma.
        if (i > 0)
            out += ",\n";
        out += m_prefixes[i];
        const Member &member = m_members[i];
        if (member.text)
            appendText(record.*member.text, out);
        else if (const std::optional<qint64> &number = record.*member.integer)
            out += QByteArray::number(*number);
        else
            out += "null";
    }
    out += "\n    }";
}

void IndentedRecordWriter::appendText(const std::optional<QString> &value, QByteArray &out) {
    if (!value) {
        out += "null";
        return;
    }
    bool ascii = true;
    for (const QChar c : *value) {
        const char16_t u = c.unicode();
        // Control characters, quotes, backslashes and surrogates (paired or not) take Qt's escaping.
        if (u < 0x20 || u == '"' || u == '\\' || QChar::isSurrogate(u)) {
            // Wrapping the text in a one-element array lets Qt escape it. For a"b the compact
            // output is ["a\"b"], and slicing off the first and last byte leaves "a\"b" with its
            // quotes.
            const QByteArray quoted = QJsonDocument(QJsonArray{*value}).toJson(QJsonDocument::Compact);
            out += QByteArrayView(quoted).sliced(1, quoted.size() - 2); // ["…"] without the brackets
            return;
        }
        ascii = ascii && u < 0x80;
    }
    out += '"';
    if (ascii) {
        const qsizetype at = out.size();
        // The buffer grows by one byte per UTF-16 unit and each unit is copied as one byte, which
        // holds only because every unit is below 0x80.
        out.resize(at + value->size());
        char *to = out.data() + at;
        for (const QChar c : *value)
            *to++ = char(c.unicode());
    } else {
        out += value->toUtf8();
    }
    out += '"';
}
