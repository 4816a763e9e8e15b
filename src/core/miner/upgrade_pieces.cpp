/*
 * Turns a firmware image into its ordered list of piece commands. build walks the image in
 * kPieceBytes steps; headerFor fills each piece's header from the image size, the offset and a
 * sequence number counting up from kFirstCmdId. The header bytes and the piece's payload then go
 * to CommandVocabulary::upgradePiece. mmVersionFor makes the date stamp that callers pass in as
 * mmVersion.
 */
#include "upgrade_pieces.h"

#include "miner/command_vocabulary.h"

#include <stdexcept>

namespace UpgradePieces {

QByteArray mmVersionFor(const QDate &date) {
    // Six date digits plus the fixed suffix make the eight-byte stamp.
    return date.toString(QStringLiteral("yyMMdd")).toLatin1() + "01";
}

UpgradeHeaderModel headerFor(qint64 imageSize, qint64 offset, int cmdId, quint32 uid, const QByteArray &mmVersion) {
    UpgradeHeaderModel header;
    header.cmdId = quint16(cmdId);
    header.uid = uid;
    header.mmVersion = mmVersion;
    header.fileSize = quint32(imageSize);
    header.offset = quint32(offset);
    // Every piece is kPieceBytes long except the last: a 3000-byte image has offsets 0, 1300 and
    // 2600, giving payloads of 1300, 1300 and 400.
    header.payloadLen = quint16(qMin<qint64>(kPieceBytes, imageSize - offset));
    return header;
}

QStringList build(const QByteArray &image, quint32 uid, const QByteArray &mmVersion) {
    if (image.size() > kMaxImageBytes)
        throw std::length_error("the image has more pieces than their 16-bit sequence number can count");
    QStringList commands;
    commands.reserve((image.size() + kPieceBytes - 1) / kPieceBytes);
    // Starts one below, so the pre-increment in the loop gives the first piece kFirstCmdId.
    int cmdId = kFirstCmdId - 1;
    for (qint64 offset = 0; offset < image.size(); offset += kPieceBytes) {
        const UpgradeHeaderModel header = headerFor(image.size(), offset, ++cmdId, uid, mmVersion);
        commands << CommandVocabulary::upgradePiece(header.toBytes(), image.mid(offset, header.payloadLen));
    }
    return commands;
}

} // namespace UpgradePieces
