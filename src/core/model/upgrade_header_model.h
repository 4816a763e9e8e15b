#pragma once

#include <QByteArray>
#include <QString>

// The 32-byte header in front of every firmware piece sent to an ordinary board; numbers are little-endian.
// headerLen says 0x1E although the block is 32 bytes long: that is what the boards expect.
struct UpgradeHeaderModel {
    static constexpr int kBytes = 32;

    quint8 apiVersion = 0x02;
    quint8 headerLen = 0x1E;
    quint16 cmdId = 0; // 2 for the first piece of an image, one more for each following piece
    quint8 cmd = 0;
    quint32 reserved1 = 0; // three bytes on the wire
    quint32 uid = 0;       // drawn once per loaded image, the same in all its pieces
    QByteArray mmVersion;  // eight ASCII characters "YYMMDDnn"
    quint32 fileSize = 0;
    quint32 offset = 0;
    quint16 payloadLen = 0;
    quint16 reserved2 = 0;

    // The 32 bytes as sent; mmVersion is cut or padded with zero bytes to eight.
    QByteArray toBytes() const;
    // "UpgradeHeaderModel(apiVersion: 0x02, headerLen: 0x1e, ...)" for diagnostics.
    QString toString() const;
};
