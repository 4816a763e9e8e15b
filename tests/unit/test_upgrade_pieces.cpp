/*
 * Checks UpgradePieces, which cuts a firmware image into hex-text commands, each holding a 32-byte
 * header followed by up to 1300 payload bytes. The tests strip the command prefix, decode the hex,
 * read the header fields with field, and rejoin the payloads to compare them with the image. A
 * separate test pins the exact header bytes and text for one piece, and a third checks that an
 * oversized image is refused.
 */
#include "miner/command_vocabulary.h"
#include "miner/upgrade_pieces.h"
#include "test_env.h"

#include <stdexcept>

// Cutting a firmware image into piece commands: the sequence numbers, offsets and lengths in each header, the
// bytes in image order, and the header's exact layout.
class TestUpgradePieces : public QObject {
    Q_OBJECT

    static quint32 field(const QByteArray &bytes, int at, int size) {
        // Reads size bytes starting at at as a little-endian value, shifting in the
        // highest-addressed byte first. For the bytes 04 03 02 01 the result is 0x01020304.
        quint32 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | quint8(bytes[at + i]);
        return value;
    }

private slots:
    // Sizes sit on both sides of the 1300-byte piece length: any remainder makes one short extra
    // piece, and an empty image makes none.
    void piecesFollowTheImage_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("one byte") << 1 << QList<int>{1};
        QTest::newRow("exactly one piece") << 1300 << QList<int>{1300};
        QTest::newRow("2600 bytes: two full pieces") << 2600 << QList<int>{1300, 1300};
        QTest::newRow("2601 bytes: a third of one byte") << 2601 << QList<int>{1300, 1300, 1};
        QTest::newRow("empty image: no piece") << 0 << QList<int>{};
    }
    void piecesFollowTheImage() {
        QFETCH(int, size);
        QFETCH(QList<int>, lengths);
        QByteArray image(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            image[i] = char(i * 7 + 3);
        const QStringList commands = UpgradePieces::build(image, 0xdeadbeef, "25061401");
        QCOMPARE(commands.size(), lengths.size());
        QByteArray joined;
        for (qsizetype n = 0; n < commands.size(); ++n) {
            QVERIFY(commands[n].startsWith(MinerCommand::upgradePrefix));
            const QString hex = commands[n].mid(MinerCommand::upgradePrefix.size());
            // The hex must be lowercase.
            QCOMPARE(hex, hex.toLower());
            const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
            QCOMPARE(bytes.size(), 32 + lengths[n]);
            QCOMPARE(field(bytes, 2, 2), quint32(2 + n));       // cmdId from 2
            QCOMPARE(field(bytes, 8, 4), 0xdeadbeefu);          // the same uid in every piece
            QCOMPARE(bytes.mid(12, 8), QByteArray("25061401")); // mmVersion
            QCOMPARE(field(bytes, 20, 4), quint32(size));       // fileSize
            QCOMPARE(field(bytes, 24, 4), quint32(1300 * n));   // offset
            QCOMPARE(field(bytes, 28, 2), quint32(lengths[n])); // payloadLen
            joined += bytes.mid(32);
        }
        QCOMPARE(joined, image);
    }

    void headerLayoutAndText() {
        // The piece at offset 2600 of a 2601-byte image gets payloadLen 1, the single byte left
        // after the offset, as the text form below shows.
        const UpgradeHeaderModel header = UpgradePieces::headerFor(2601, 2600, 4, 0x01020304, "25061401");
        QCOMPARE(header.toBytes().toHex(), QByteArray("021e0400000000000403020132353036313430312"
                                                      "90a0000280a000001000000"));
        QCOMPARE(header.toString(),
                 QStringLiteral("UpgradeHeaderModel(apiVersion: 0x02, headerLen: 0x1e, cmdId: 0x0004, cmd: 0x00, "
                                "reserved1: 0x000000, uid: 0x01020304, mmVersion: 25061401, fileSize: 0x00000a29, "
                                "offset: 0x00000a28, payloadLen: 0x0001, reserved2: 0x0000)"));
        // The version text is the date's two-digit year, month and day, followed by 01.
        QCOMPARE(UpgradePieces::mmVersionFor(QDate(2025, 6, 14)), QByteArray("25061401"));
    }

    // The 16-bit sequence number would start again at 0 past this size.
    void imageTooLargeForTheSequenceNumberIsRefused() {
        // One byte past the limit is enough for build to throw instead of returning commands.
        QVERIFY_THROWS_EXCEPTION(std::length_error,
                                 UpgradePieces::build(QByteArray(UpgradePieces::kMaxImageBytes + 1, 'x'), 1, "x"));
    }
};

RIGWELL_TEST_MAIN(TestUpgradePieces)
#include "test_upgrade_pieces.moc"
