/*
 * Decodes hex-encoded firmware upgrade pieces and reassembles them into one image. A caller can
 * use expectedHexLength to learn how many hex digits to wait for once the 64-digit header is
 * present. parse decodes and validates one piece. SimUpgradeTransfer::accept then checks that
 * piece against the running transfer and appends its payload. A piece with cmdId 2 at offset 0
 * resets all state, so every transfer restarts there.
 */
#include "sim_upgrade_piece.h"

namespace {

// Builds an unsigned value from size bytes starting at at, reading the highest byte first; for
// example, bytes 0x34 0x12 give 0x1234.
quint32 littleEndian(const QByteArray &bytes, int at, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Upper-case digits are rejected, so parse refuses "AB" while accepting "ab".
bool isLowerHex(const QByteArray &hex) {
    for (char ch : hex)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')))
            return false;
    return true;
}

} // namespace

qsizetype SimUpgradePiece::expectedHexLength(const QByteArray &hex) {
    if (hex.size() < headerBytes * 2)
        return 0;
    const QByteArray header = QByteArray::fromHex(hex.left(headerBytes * 2));
    // The payload length sits in header bytes 28..29; a length of 100 gives 64 + 200 = 264 hex
    // digits.
    return headerBytes * 2 + qsizetype(littleEndian(header, 28, 2)) * 2;
}

std::optional<SimUpgradePiece> SimUpgradePiece::parse(const QByteArray &hex, QString *error) {
    if (hex.size() % 2 != 0 || !isLowerHex(hex)) {
        *error = QStringLiteral("piece is not lower-case hex");
        return std::nullopt;
    }
    if (hex.size() < headerBytes * 2) {
        *error = QStringLiteral("piece shorter than its header");
        return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromHex(hex);
    SimUpgradePiece p;
    p.apiVersion = quint8(bytes[0]);
    p.headerLen = quint8(bytes[1]);
    p.cmdId = quint16(littleEndian(bytes, 2, 2));
    p.cmd = quint8(bytes[4]);
    p.uid = littleEndian(bytes, 8, 4);
    p.mmVersion = QString::fromLatin1(bytes.mid(12, 8));
    p.fileSize = littleEndian(bytes, 20, 4);
    p.offset = littleEndian(bytes, 24, 4);
    p.payloadLen = quint16(littleEndian(bytes, 28, 2));
    p.payload = bytes.mid(headerBytes);

    // The checks run in order and only the first failure is reported; the offset check uses qint64
    // so offset plus length cannot wrap.
    if (p.apiVersion != 0x02 || p.headerLen != 0x1E || p.cmd != 0)
        *error = QStringLiteral("bad header (api version %1, header length %2, cmd %3)")
                     .arg(p.apiVersion)
                     .arg(p.headerLen)
                     .arg(p.cmd);
    else if (littleEndian(bytes, 5, 3) != 0 || littleEndian(bytes, 30, 2) != 0)
        *error = QStringLiteral("reserved header bytes are not zero");
    else if (p.payloadLen == 0 || p.payloadLen > maxPayload)
        *error = QStringLiteral("payload length %1 outside 1..%2").arg(p.payloadLen).arg(maxPayload);
    else if (p.payload.size() != p.payloadLen)
        *error = QStringLiteral("payload has %1 bytes, header says %2").arg(p.payload.size()).arg(p.payloadLen);
    else if (qint64(p.offset) + p.payloadLen > qint64(p.fileSize))
        *error = QStringLiteral("piece at %1 of %2 bytes runs past the file size %3")
                     .arg(p.offset)
                     .arg(p.payloadLen)
                     .arg(p.fileSize);
    else
        return p;
    // Each failed check reaches here with the error already set.
    return std::nullopt;
}

bool SimUpgradeTransfer::accept(const SimUpgradePiece &piece, QString *error) {
    QString reason;
    if (piece.cmdId == 2 && piece.offset == 0) { // a first piece starts the transfer afresh
        *this = SimUpgradeTransfer();
        m_active = true;
        m_uid = piece.uid;
        m_fileSize = piece.fileSize;
        m_stamp = piece.mmVersion;
    } else if (!m_active) {
        reason = QStringLiteral("no upgrade in progress (piece %1)").arg(piece.cmdId);
    } else if (piece.cmdId == m_lastCmdId && piece.offset == m_lastOffset) {
        return true; // the client repeats a piece whose reply it lost
    } else if (piece.uid != m_uid || piece.fileSize != m_fileSize) {
        reason = QStringLiteral("piece %1 belongs to another file").arg(piece.cmdId);
    } else if (piece.cmdId != m_lastCmdId + 1) {
        reason = QStringLiteral("piece %1 out of order, expected %2").arg(piece.cmdId).arg(m_lastCmdId + 1);
    } else if (piece.offset != m_received) {
        reason =
            QStringLiteral("piece %1 at offset %2, expected %3").arg(piece.cmdId).arg(piece.offset).arg(m_received);
    }
    if (!reason.isEmpty()) {
        // A rejection deactivates the transfer, so later pieces fail until a new first piece
        // arrives.
        m_active = false;
        *error = reason;
        return false;
    }
    // Keeping the last cmdId and offset lets an exact repeat be acknowledged without appending its
    // payload twice.
    m_lastCmdId = piece.cmdId;
    m_lastOffset = piece.offset;
    // After 1300-byte pieces at offsets 0 and 1300, the next piece must start at offset 2600.
    m_received += piece.payloadLen;
    m_image += piece.payload;
    ++m_pieces;
    return true;
}
