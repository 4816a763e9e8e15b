/*
 * Checks how IP segment text is classified, validated and expanded into scan addresses. The
 * data-driven `expansion` rows go through `parseIpSegment` and compare the count, the first,
 * second and last address, and the fields every address carries. `validator` ties three calls
 * together: `segmentType` reports the form, `HiUtils::validatorSegment` accepts or refuses it, and
 * `parseIpSegment` must agree with both. A text that validates must expand to at least one
 * address, and every address must be one `inet_pton` accepts. Reversed ranges differ by form:
 * types 2 and 3 expand to nothing, while type 4 throws `IpSegmentError`.
 */
#include "miner/parse_ip_utils.h"
#include "test_env.h"

#include <arpa/inet.h>

class TestParseIpUtils : public QObject {
    Q_OBJECT
private slots:
    // The rows cover four forms: a single address (type 1), a range on the fourth octet (type 2),
    // ranges on the third and fourth octets (type 3) and a range on the third octet only (type 4).
    // A count of 0 means an empty list, and the address columns are then unused. Example:
    // "10.10.1-10.0-255" gives 10 third-octet values times 256 fourth-octet values, so 2560
    // addresses.
    void expansion_data() {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("last");
        QTest::newRow("type 1") << "10.10.1.5" << 1 << "10.10.1.5"
                                << ""
                                << "10.10.1.5";
        QTest::newRow("type 2 full octet") << "10.10.1.0-255" << 256 << "10.10.1.0"
                                           << "10.10.1.1"
                                           << "10.10.1.255";
        QTest::newRow("type 2 single") << "10.10.1.7-7" << 1 << "10.10.1.7"
                                       << ""
                                       << "10.10.1.7";
        // A reversed type-2 range expands to an empty list without throwing, unlike a reversed
        // type 4.
        QTest::newRow("type 2 reversed") << "10.10.1.9-3" << 0 << ""
                                         << ""
                                         << "";
        QTest::newRow("type 3 third octet outer") << "10.10.1-10.0-255" << 2560 << "10.10.1.0"
                                                  << "10.10.1.1"
                                                  << "10.10.10.255";
        QTest::newRow("type 3 reversed fourth") << "10.10.1-2.9-3" << 0 << ""
                                                << ""
                                                << "";
        QTest::newRow("type 3 reversed third") << "10.10.5-2.1-3" << 0 << ""
                                               << ""
                                               << "";
        QTest::newRow("type 4") << "10.10.1-10.1" << 10 << "10.10.1.1"
                                << "10.10.2.1"
                                << "10.10.10.1";
        QTest::newRow("type 4 zeros") << "0.0.0-1.0" << 2 << "0.0.0.0"
                                      << "0.0.1.0"
                                      << "0.0.1.0";
        QTest::newRow("no form") << "10.10.1" << 0 << ""
                                 << ""
                                 << "";
    }
    void expansion() {
        QFETCH(QString, segment);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, last);
        // The place id passed in here must come back on every address.
        const QList<ScanIpModel> list = ParseIpUtils::parseIpSegment(segment, QStringLiteral("farm-1"));
        QCOMPARE(list.size(), count);
        // An empty list has no first or last element to compare.
        if (count == 0)
            return;
        QCOMPARE(*list.first().ip, first);
        // Single-address rows leave `second` empty, so it is only checked when there are at least
        // two addresses.
        if (count > 1)
            QCOMPARE(*list[1].ip, second);
        QCOMPARE(*list.last().ip, last);
        for (const ScanIpModel &m : list) {
            QCOMPARE(m.ipSegment, std::optional<QString>(segment));
            QCOMPARE(m.placeId, std::optional<QString>(QStringLiteral("farm-1")));
            // The port is 4028 whatever the segment, and the id stays unset until the address is
            // stored.
            QCOMPARE(m.port, std::optional<int>(4028));
            QCOMPARE(m.id, std::nullopt);
        }
    }

    void typeThreeOrderIsThirdThenFourth() {
        const QList<ScanIpModel> list = ParseIpUtils::parseIpSegment(QStringLiteral("1.2.3-4.5-6"));
        QStringList ips;
        for (const ScanIpModel &m : list)
            ips << *m.ip;
        QCOMPARE(ips, (QStringList{"1.2.3.5", "1.2.3.6", "1.2.4.5", "1.2.4.6"}));
        // With no place argument the place id is the text "None", not an empty optional.
        QCOMPARE(list.first().placeId, std::optional<QString>(QStringLiteral("None")));
    }

    // A reversed type-4 range throws, and the message names both bounds, here 9 and 3.
    void typeFourReversedRangeFails() {
        try {
            ParseIpUtils::parseIpSegment(QStringLiteral("10.10.9-3.1"));
            QFAIL("a reversed type-4 range must fail");
        } catch (const IpSegmentError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid range: start (9) > end (3)"));
        }
    }

    // `type` is 0 when the text has no form, 1 to 4 for the form, and negative when the form is
    // refused.
    void validator_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::newRow("type 1") << "10.10.1.5" << 1;
        QTest::newRow("type 1 bounds") << "255.0.100.199" << 1;
        // Octets with leading zeros cannot be scanned as typed (address parsers refuse them or read octal).
        QTest::newRow("leading zero octet") << "127.020.0.1" << 0;
        QTest::newRow("double zero") << "255.0.00.199" << 0;
        QTest::newRow("leading zero in range") << "10.10.1.08-10" << 0;
        QTest::newRow("leading zero in third range") << "10.10.01-10.1" << 0;
        QTest::newRow("type 2") << "10.10.1.0-255" << 2;
        QTest::newRow("type 3") << "10.10.1-10.0-255" << 3;
        QTest::newRow("type 4") << "10.10.1-10.1" << 4;
        // `segmentType` still reports 4, but the validator refuses it and `parseIpSegment` throws.
        QTest::newRow("type 4 reversed: a form without an address") << "10.10.9-3.1" << -4;
        QTest::newRow("type 2 reversed") << "10.10.1.9-3" << -2;
        QTest::newRow("type 3 reversed third") << "10.10.5-2.1-3" << -3;
        QTest::newRow("octet over 255") << "256.1.1.1" << 0;
        QTest::newRow("range bound over 255") << "10.10.1.0-256" << 0;
        QTest::newRow("three octets") << "10.10.1" << 0;
        // Whitespace is never trimmed: any blank or line break anywhere makes the text formless.
        QTest::newRow("trailing blank") << "10.10.1.1 " << 0;
        QTest::newRow("leading blank") << " 10.10.1.1" << 0;
        QTest::newRow("trailing line break") << "10.10.1.1\n" << 0;
        QTest::newRow("four digits") << "10.10.1.0001" << 0;
        QTest::newRow("range on first octet") << "1-2.10.1.1" << 0;
        QTest::newRow("ranges on second and third") << "10.1-2.1-2.1" << 0;
        QTest::newRow("blank inside range") << "10.10.1.1 - 5" << 0;
        QTest::newRow("letters") << "a.b.c.d" << 0;
    }
    // `type` is the form the text has; negative when it has the form but is refused (a reversed range).
    void validator() {
        QFETCH(QString, text);
        QFETCH(int, type);
        // `qAbs` lets reversed rows still report the form they have.
        QCOMPARE(ParseIpUtils::segmentType(text), qAbs(type));
        const std::optional<QString> message = HiUtils::validatorSegment(text);
        // The validator returns nullopt only for accepted text, and one fixed message for every
        // refused text, formless or reversed.
        QCOMPARE(message, type > 0 ? std::nullopt : std::optional<QString>(QStringLiteral("网段不合法请检查格式")));
        // Formless text expands to an empty list rather than throwing.
        if (!type)
            QVERIFY(ParseIpUtils::parseIpSegment(text).isEmpty());
        if (type > 0) {
            // What validates also scans: it expands to at least one address.
            QVERIFY(!ParseIpUtils::parseIpSegment(text).isEmpty());
        }
        // What validates also scans: every address it expands to is one the network layer accepts as written.
        QList<ScanIpModel> addresses;
        // Only the type-4 reversed row throws here. Other refused rows return an empty list, so
        // the loop below checks nothing for them.
        try {
            addresses = ParseIpUtils::parseIpSegment(text);
        } catch (const IpSegmentError &) {
            // a reversed type-4 range: a form, refused when it is added
        }
        for (const ScanIpModel &m : addresses) {
            in_addr parsed{};
            // `inet_pton` returns 1 only for a dotted-quad it accepts, and the failing address is
            // printed with the failure.
            QVERIFY2(inet_pton(AF_INET, m.ip->toLatin1().constData(), &parsed) == 1, qPrintable(*m.ip));
        }
    }

    // Empty text gets nullopt, so the refusal is left to a separate required-field check.
    void validatorLeavesEmptyTextToTheRequiredRule() { QCOMPARE(HiUtils::validatorSegment(QString()), std::nullopt); }
};

// The project macro supplies `main`, and the moc include provides the meta-object code for a
// `Q_OBJECT` class declared in a .cpp file.
RIGWELL_TEST_MAIN(TestParseIpUtils)
#include "test_parse_ip_utils.moc"
