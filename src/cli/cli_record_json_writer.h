#pragma once

#include "model/machine_log_model.h"

#include <QByteArray>
#include <QList>

// Writes records as elements of the indented JSON array QJsonDocument would write for their JSON forms
// (MachineLogModel::toJson), byte for byte, without building a document per record: members in the object's key
// order, four blanks of indent per level. Texts with nothing to escape are copied as they are (ASCII) or as UTF-8;
// any other text is escaped by Qt's own writer, so the rare text a miner garbled reads exactly as before.
class IndentedRecordWriter {
public:
    IndentedRecordWriter();
    // "    {" … "    }" for one record, as an element of the top-level array.
    void append(const MachineLogModel &record, QByteArray &out) const;

private:
    struct Member {
        std::optional<QString> MachineLogModel::*text;
        std::optional<qint64> MachineLogModel::*integer;
    };

    static void appendText(const std::optional<QString> &value, QByteArray &out);

    QList<Member> m_members;
    QList<QByteArray> m_prefixes;
};
