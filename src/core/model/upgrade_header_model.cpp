/*
 * Serializes the firmware header into its fixed 32-byte wire form and prints it in hex for
 * diagnostics. Fields sit at fixed offsets 0, 1, 2, 4, 5, 8, 12, 20, 24, 28 and 30, ending exactly
 * at 32 bytes.
 */
#include "upgrade_header_model.h"

namespace {

// Writes the lowest byte first, so 0x1234 with size 2 gives 0x34 then 0x12. Bytes above size are
// dropped, so reserved1 keeps only its low three bytes.
void putLittleEndian(QByteArray &bytes, int at, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

QString hex(quint32 value, int digits) {
    // Zero-padded lowercase hex, for example hex(0x1E, 2) gives "0x1e".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

} // namespace

QByteArray UpgradeHeaderModel::toBytes() const {
    // Starting from zero bytes means a short mmVersion leaves its trailing bytes zero.
    QByteArray bytes(kBytes, '\0');
    bytes[0] = char(apiVersion);
    bytes[1] = char(headerLen);
    putLittleEndian(bytes, 2, cmdId, 2);
    bytes[4] = char(cmd);
    putLittleEndian(bytes, 5, reserved1, 3);
    putLittleEndian(bytes, 8, uid, 4);
    // At most eight bytes are copied into offsets 12 to 19, so a longer mmVersion is cut.
    for (int i = 0; i < 8 && i < mmVersion.size(); ++i)
        bytes[12 + i] = mmVersion[i];
    putLittleEndian(bytes, 20, fileSize, 4);
    putLittleEndian(bytes, 24, offset, 4);
    putLittleEndian(bytes, 28, payloadLen, 2);
    putLittleEndian(bytes, 30, reserved2, 2);
    return bytes;
}

QString UpgradeHeaderModel::toString() const {
    // The hex widths match the wire sizes, for example six digits for the three-byte reserved1.
    // mmVersion is printed as Latin-1 text, not in hex.
    return QStringLiteral("UpgradeHeaderModel(apiVersion: ") + hex(apiVersion, 2) + QStringLiteral(", headerLen: ") +
           hex(headerLen, 2) + QStringLiteral(", cmdId: ") + hex(cmdId, 4) + QStringLiteral(", cmd: ") + hex(cmd, 2) +
           QStringLiteral(", reserved1: ") + hex(reserved1, 6) + QStringLiteral(", uid: ") + hex(uid, 8) +
           QStringLiteral(", mmVersion: ") + QString::fromLatin1(mmVersion) + QStringLiteral(", fileSize: ") +
           hex(fileSize, 8) + QStringLiteral(", offset: ") + hex(offset, 8) + QStringLiteral(", payloadLen: ") +
           hex(payloadLen, 4) + QStringLiteral(", reserved2: ") + hex(reserved2, 4) + QStringLiteral(")");
}
