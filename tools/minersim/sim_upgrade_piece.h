#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// One firmware piece of "ascset|0,upgrade,<hex>": a 32-byte little-endian header, then the payload.
struct SimUpgradePiece {
    quint8 apiVersion = 0;
    quint8 headerLen = 0;
    quint16 cmdId = 0;
    quint8 cmd = 0;
    quint32 uid = 0;
    QString mmVersion; // "YYMMDDnn"
    quint32 fileSize = 0;
    quint32 offset = 0;
    quint16 payloadLen = 0;
    QByteArray payload;

    static constexpr int headerBytes = 32;
    static constexpr int maxPayload = 1300;

    // Reads and checks the hex text after "ascset|0,upgrade,"; nullopt with the reason on anything malformed.
    static std::optional<SimUpgradePiece> parse(const QByteArray &hex, QString *error);
    // How many hex digits the whole piece has, once its header is readable (0 before).
    static qsizetype expectedHexLength(const QByteArray &hex);
};

// The sequence a board accepts: pieces numbered from 2 with contiguous offsets, one uid and file size.
class SimUpgradeTransfer {
public:
    // Takes the next piece; false with the reason when it does not fit the transfer (which is then abandoned).
    bool accept(const SimUpgradePiece &piece, QString *error);
    bool isComplete() const { return m_active && m_received == m_fileSize; }
    int pieces() const { return m_pieces; }
    qint64 received() const { return m_received; }
    qint64 fileSize() const { return m_fileSize; }
    QString stamp() const { return m_stamp; }
    // The image as reassembled from the pieces so far.
    const QByteArray &image() const { return m_image; }

private:
    bool m_active = false;
    quint32 m_uid = 0;
    qint64 m_fileSize = 0;
    qint64 m_received = 0;
    int m_pieces = 0;
    quint16 m_lastCmdId = 0;
    quint32 m_lastOffset = 0;
    QString m_stamp;
    QByteArray m_image;
};
