/*
 * Tests the parser that turns a miner's bracketed text reply into a `MachineLogModel` record,
 * together with its helpers. The helpers cover giga-to-tera hash-rate text, two-decimal rounding,
 * fan and LED status, IP settings, and the JSON version and pool replies. Full replies come from
 * fixture files. Small hand-written replies pass through `withRates` because `parse` throws
 * `std::invalid_argument` when GHSspd or GHSavg is not a readable number. The regex table is
 * checked for size, order, validity and per-thread caching. Record fields are compared as text
 * through `field`, so a field `parse` never set shows "<absent>" and differs from an empty value.
 */
#include "miner/parse_machine_log_utils.h"
#include "model/machine_pool_model.h"
#include "model/machine_version_model.h"
#include "test_env.h"

#include <QDateTime>
#include <QFile>
#include <thread>

namespace {

// A missing fixture stops the whole run through `qFatal` rather than failing one test. The
// contents are decoded as UTF-8.
QString fixture(const char *name) {
    QFile file(QStringLiteral(RIGWELL_FIXTURES_DIR "/miner/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QString::fromUtf8(file.readAll());
}

// Small replies carry hash rates so that parse gets past its number conversion.
QString withRates(const QString &text) {
    // Without these two groups, a reply made only of other tags would make `parse` throw before
    // any other field could be checked.
    return text + QStringLiteral(" GHSspd[1000] GHSavg[1000]");
}

// An invalid variant means the record never set the field. Returning "<absent>" keeps that case
// apart from a field set to empty text.
QString field(const MachineLogModel &record, const QString &name) {
    const QVariant value = record.value(name);
    return value.isValid() ? value.toString() : QStringLiteral("<absent>");
}

} // namespace

class TestParseMachineLogUtils : public QObject {
    Q_OBJECT
private slots:
    // The table has 78 entries in a fixed order: "status" first, "hw" at index 13, "workmode" at
    // 76 and "worklevel" last. Every expression must compile, and every field must name a
    // `MachineLogModel` field.
    void tableHasEveryEntryInOrder() {
        const auto &entries = ParseMachineLogUtils::regexList();
        QCOMPARE(entries.size(), size_t(78));
        QCOMPARE(entries.front().field, QStringLiteral("status"));
        QCOMPARE(entries[13].field, QStringLiteral("hw"));
        QCOMPARE(entries[76].field, QStringLiteral("workmode"));
        QCOMPARE(entries.back().field, QStringLiteral("worklevel"));
        for (const auto &entry : entries) {
            QVERIFY2(entry.expression.isValid(), qPrintable(entry.field));
            QVERIFY2(MachineLogModel::fieldIndex(entry.field) >= 0, qPrintable(entry.field));
        }
        // Compiled once per thread: another thread gets a table of its own.
        const void *here = &entries;
        const void *there = nullptr;
        // The table's address as seen from a second thread must differ, while a repeat call on
        // this thread returns the same object.
        std::thread([&] { there = &ParseMachineLogUtils::regexList(); }).join();
        QVERIFY(here != there);
        QCOMPARE(&ParseMachineLogUtils::regexList(), &entries);
    }

    // Expected values from the full fixture. placeId, ip and machineType are not filled by
    // `parse`, so they stay absent.
    void fullReplyFillsTheRecord_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QList<std::pair<const char *, const char *>> rows = {
            {"status", "S"},
            {"when", "1700000123"},
            {"code", "70"},
            {"ver", "TS1-2311-0100-21"},
            {"type", "TS1"},
            {"dna", "0201000012345678"},
            {"systemstatu", "Work: In Work, Hash Board: 3 "},
            {"elapsed", "86400"},
            {"mh", "0 0 0"},
            {"dhw", "5"},
            {"hw", "7"},
            {"temp", "26"},
            {"pvtT0", " 68  70  71  69"},
            {"ghsspd", "95.00"},
            {"ghsavg", "94.53"},
            {"ghsmm", "96312.08"},
            {"dhspd", "1.732%"},
            {"fanr", "80%"},
            {"fanstatus", "NORMAL NORMAL NORMAL NORMAL"},
            {"led", "0"},
            {"cpu", "CV1835"},
            {"mw", "1214987 1213345 1212876"},
            {"mw0", "0 0 0"},
            {"facopts0", ""},
            {"workmode", "1"},
            {"worklevel", "2"}, // "--power-level 2" wins over WORKLEVEL[3]
            {"placeId", "<absent>"},
            {"ip", "<absent>"},
            {"machineType", "<absent>"},
        };
        for (const auto &[name, expected] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(expected);
    }

    void fullReplyFillsTheRecord() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The fixture is read and parsed afresh for each row.
        const MachineLogModel record = ParseMachineLogUtils::parse(fixture("tessel_estats.txt"));
        QCOMPARE(field(record, name), expected);
    }

    // The rows pin the matching rules. HW must follow a blank, so "DHW[5]HW[7]" gives nothing.
    // Empty brackets never match, but a later non-empty group does, and the first non-empty group
    // wins. A value cannot hold '[', so "Ver[Ver[x]" yields x. Tags are case-sensitive.
    // "--power-level" beats WORKLEVEL, and its value runs up to the next ']'. Values keep their
    // blanks. type is the part of ver before a dash.
    void tagRules_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("HW needs a blank before it") << "MH[0] DHW[5] HW[7]"
                                                    << "hw"
                                                    << "7";
        QTest::newRow("DHW is not HW") << "MH[0] DHW[5]HW[7]"
                                       << "hw"
                                       << "";
        QTest::newRow("empty brackets match nothing") << "Ver[] DNA[1]"
                                                      << "ver"
                                                      << "";
        QTest::newRow("a later non-empty group still counts") << "Temp[] Temp[31]"
                                                              << "temp"
                                                              << "31";
        QTest::newRow("a nested bracket skips to the next tag") << "Ver[Ver[x] Ver[y]"
                                                                << "ver"
                                                                << "x";
        QTest::newRow("first group wins") << "Temp[25] Temp[31]"
                                          << "temp"
                                          << "25";
        QTest::newRow("missing tag gives empty text") << "Temp[25]"
                                                      << "dna"
                                                      << "";
        QTest::newRow("Led is not LED") << "LED[1] Led[0]"
                                        << "led"
                                        << "0";
        QTest::newRow("MW is not MW0") << "MW0[9] MW[4]"
                                       << "mw"
                                       << "4";
        QTest::newRow("only WORKLEVEL") << "WORKLEVEL[3]"
                                        << "worklevel"
                                        << "3";
        QTest::newRow("power-level runs to the next bracket") << "x --power-level 14 ok] WORKLEVEL[3]"
                                                              << "worklevel"
                                                              << "14 ok";
        QTest::newRow("no level at all") << "Temp[1]"
                                         << "worklevel"
                                         << "";
        QTest::newRow("status letters") << "STATUS=S,When=1700000123,Code=70"
                                        << "status"
                                        << "S";
        QTest::newRow("when digits") << "STATUS=S,When=1700000123,Code=70"
                                     << "when"
                                     << "1700000123";
        QTest::newRow("code digits") << "STATUS=S,When=1700000123,Code=70"
                                     << "code"
                                     << "70";
        QTest::newRow("values are not trimmed") << "Fan1[ 4800 ]"
                                                << "fan1"
                                                << " 4800 ";
        QTest::newRow("no dash, no type") << "Ver[TS1]"
                                          << "type"
                                          << "";
    }

    void tagRules() {
        QFETCH(QString, reply);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const MachineLogModel record = ParseMachineLogUtils::parse(withRates(reply));
        QCOMPARE(field(record, name), expected);
        // An empty value must stay text (a null text would be stored as NULL).
        QVERIFY(!record.value(name).toString().isNull());
    }

    // updateAt is milliseconds since the epoch taken during `parse`, so it must fall between the
    // two clock readings.
    void updateAtIsNow() {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const MachineLogModel record = ParseMachineLogUtils::parse(withRates("Ver[x]"));
        QVERIFY(record.updateAt && *record.updateAt >= before &&
                *record.updateAt <= QDateTime::currentMSecsSinceEpoch());
    }

    // Each row lacks a usable rate: the error fixture, an empty GHSspd, non-numeric GHSavg text,
    // or an infinite GHSspd.
    void replyWithoutHashRatesIsRefused_data() {
        QTest::addColumn<QString>("reply");
        QTest::newRow("error reply") << fixture("tessel_error_reply.txt");
        QTest::newRow("empty GHSspd") << "GHSspd[] GHSavg[1000]";
        QTest::newRow("text GHSavg") << "GHSspd[1000] GHSavg[abc]";
        QTest::newRow("infinite GHSspd") << "GHSspd[inf] GHSavg[1000]";
    }

    void replyWithoutHashRatesIsRefused() {
        QFETCH(QString, reply);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ParseMachineLogUtils::parse(reply));
    }

    // The giga text is divided by 1000 and shown with two decimals. 125 becomes 0.125, an exact
    // binary tie, and rounds up to 0.13. 1005 becomes 1.005, which is stored just below the tie,
    // so it gives 1.00. Blanks around the number are accepted.
    void hashRatesInTeraWithTwoDecimals_data() {
        QTest::addColumn<QString>("giga");
        QTest::addColumn<QString>("tera");
        QTest::newRow("whole thousands") << "95000"
                                         << "95.00";
        QTest::newRow("a half") << "95500"
                                << "95.50";
        QTest::newRow("below the tie") << "95004.99"
                                       << "95.00";
        QTest::newRow("exact tie rounds up") << "125"
                                             << "0.13";
        QTest::newRow("exact tie, odd eighth") << "625"
                                               << "0.63";
        QTest::newRow("near tie below in binary") << "1005"
                                                  << "1.00"; // 1.005 is 1.00499999...
        QTest::newRow("zero") << "0"
                              << "0.00";
        QTest::newRow("blanks around") << " 95000 "
                                       << "95.00";
    }

    void hashRatesInTeraWithTwoDecimals() {
        QFETCH(QString, giga);
        QFETCH(QString, tera);
        QCOMPARE(ParseMachineLogUtils::gigaToTeraText(giga, "ghsspd"), tera);
    }

    // Rates that are not finite, negative or absurd are unreadable, never stored as "inf" or 300 digits.
    void hashRatesOutOfRangeAreUnreadable_data() {
        QTest::addColumn<QString>("giga");
        // 1e400 overflows a double to infinity. The 300 nines are finite but still refused.
        QTest::newRow("infinite") << "1e400";
        QTest::newRow("inf word") << "inf";
        QTest::newRow("not a number") << "nan";
        QTest::newRow("negative") << "-5";
        QTest::newRow("300 digits") << QString(300, QLatin1Char('9'));
        QTest::newRow("text") << "fast";
    }
    void hashRatesOutOfRangeAreUnreadable() {
        QFETCH(QString, giga);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ParseMachineLogUtils::gigaToTeraText(giga, "ghsspd"));
    }

    // Ties round away from zero in both signs: -0.125 gives -0.13. 2.675 is stored as 2.67499...,
    // so it gives 2.67.
    void twoDecimalTiesGoAwayFromZero() {
        QCOMPARE(ParseMachineLogUtils::formatTwoDecimals(-0.125), QStringLiteral("-0.13"));
        QCOMPARE(ParseMachineLogUtils::formatTwoDecimals(2.375), QStringLiteral("2.38"));
        QCOMPARE(ParseMachineLogUtils::formatTwoDecimals(2.675), QStringLiteral("2.67")); // not a tie in binary
        QCOMPARE(ParseMachineLogUtils::formatTwoDecimals(123456.789), QStringLiteral("123456.79"));
    }

    // Each non-empty fan speed adds NORMAL if above zero and FAILED if zero or below, joined by
    // single blanks. Empty speeds are skipped. One non-numeric speed makes the whole result empty.
    void fanStatus_data() {
        QTest::addColumn<QStringList>("fans");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stopped and running, two fans") << QStringList{"0", "4800", "", ""} << "FAILED NORMAL";
        QTest::newRow("negative is failed") << QStringList{"-1", "1", "4800", "4800"} << "FAILED NORMAL NORMAL NORMAL";
        QTest::newRow("gap is skipped") << QStringList{"4800", "", "4800", ""} << "NORMAL NORMAL";
        QTest::newRow("not a number spoils all") << QStringList{"4800", "fast", "", ""} << "";
        QTest::newRow("no fans") << QStringList{"", "", "", ""} << "";
    }

    void fanStatus() {
        QFETCH(QStringList, fans);
        QFETCH(QString, expected);
        QCOMPARE(ParseMachineLogUtils::parseFanStatus(fans[0], fans[1], fans[2], fans[3]), expected);
    }

    // An unreadable fan speed only blanks fanstatus; `parse` goes on and still fills temp.
    void badFanLeavesTheRestOfTheRecord() {
        const MachineLogModel record = ParseMachineLogUtils::parse(withRates("Fan1[x] Temp[30]"));
        QCOMPARE(record.fanstatus, std::optional<QString>(""));
        QCOMPARE(record.temp, std::optional<QString>("30"));
    }

    // Only the first upper-case LED group counts, so "LED[170] LED[0]" gives 170, and "Led" gives
    // nothing.
    void ledStatus_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ordinary lit") << "STATUS=I,Msg=ASC 0 set info: LED[1]"
                                      << "1";
        QTest::newRow("Q905 lit") << "LED[170] LED[0]"
                                  << "170";
        QTest::newRow("no LED group") << "STATUS=E,Msg=Invalid command"
                                      << "";
        QTest::newRow("Led is not LED") << "Led[1]"
                                        << "";
    }

    void ledStatus() {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QCOMPARE(ParseMachineLogUtils::parseLedStatus(reply), expected);
    }

    // The IP fixture fills protocol, mask and gateway. An error reply and an empty IP group leave
    // a fresh record equal to a default one. A non-empty IP group it cannot read throws.
    void ipReplyFillsNetworkSettings() {
        MachineLogModel record;
        ParseMachineLogUtils::applyIpSettings(record, fixture("tessel_ip_reply.txt"));
        QCOMPARE(record.ipProtocol, std::optional<QString>("static"));
        QCOMPARE(record.mask, std::optional<QString>("255.255.255.0"));
        QCOMPARE(record.gateway, std::optional<QString>("10.0.3.1"));

        MachineLogModel untouched;
        ParseMachineLogUtils::applyIpSettings(untouched, "STATUS=E,Msg=Invalid command");
        ParseMachineLogUtils::applyIpSettings(untouched, "IP[]");
        QCOMPARE(untouched, MachineLogModel());

        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ParseMachineLogUtils::applyIpSettings(record, "IP[dhcp]"));
    }

    void versionReply() {
        // The version fixture must also survive a `toJson`/`fromJson` round trip unchanged.
        const MachineVersionModel version = MachineVersionModel::fromReply(fixture("tessel_version.json"));
        QCOMPARE(version.model, std::optional<QString>("TS1"));
        QCOMPARE(version.cgMiner, std::optional<QString>("4.11.1"));
        QCOMPARE(version.mac, std::optional<QString>("b4a2eb00c3d1"));
        QVERIFY(version.toString().startsWith("MachineVersionModel{cgMiner: 4.11.1, api: 3.7, stm8: "));
        QCOMPARE(MachineVersionModel::fromJson(version.toJson()), version);

        // A JSON null MODEL becomes nullopt, while the number UPAPI is kept as the text "2".
        const MachineVersionModel noModel =
            MachineVersionModel::fromReply(R"({"VERSION":[{"CGMiner":"4.11.1","MODEL":null,"UPAPI":2}]})");
        QCOMPARE(noModel.model, std::nullopt);
        QCOMPARE(noModel.upapi, std::optional<QString>("2"));

        // Non-JSON text, an empty VERSION array and a reply without VERSION all throw.
        for (const char *bad : {"not json", R"({"VERSION":[]})", R"({"STATUS":[]})"})
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, MachineVersionModel::fromReply(bad));
    }

    // `readReply` hands each pool to the callback in reply order. Numbers stay as the miner wrote
    // them, Stratum Active becomes a bool or nullopt, and a missing text field becomes "null".
    void poolsReply() {
        QList<MachinePoolModel> pools;
        MachinePoolModel::readReply(fixture("tessel_pools.json"), [&](const MachinePoolModel &p) { pools << p; });
        QCOMPARE(pools.size(), 2);
        QCOMPARE(pools[0].pool, QStringLiteral("0"));
        QCOMPARE(pools[0].user, QStringLiteral("acct.w1"));
        QCOMPARE(pools[0].accepted, QStringLiteral("1481"));
        // Numbers keep the form the miner wrote them in.
        QCOMPARE(pools[0].difficultyAccepted, QStringLiteral("6064128.00000000"));
        QCOMPARE(pools[0].stratumActive, std::optional<bool>(true));
        QCOMPARE(pools[0].hasGbt, std::optional<bool>(false));
        QCOMPARE(pools[1].stratumActive, std::nullopt);
        QCOMPARE(pools[1].proxy, QStringLiteral(""));
        QCOMPARE(MachinePoolModel::fromJson(pools[0].toJson()), pools[0]);
        QVERIFY(pools[1].toString().startsWith("MachinePoolModel{pool: 1, url: stratum+tcp://backup"));

        MachinePoolModel sparse;
        MachinePoolModel::readReply(R"({"POOLS":[{"POOL":2}]})", [&](const MachinePoolModel &p) { sparse = p; });
        QCOMPARE(sparse.pool, QStringLiteral("2"));
        QCOMPARE(sparse.url, QStringLiteral("null"));
    }

    // The callback runs as each entry is read, so pool 0 is already delivered when pool 1's
    // non-bool "Stratum Active" throws. A reply without POOLS throws too.
    void poolsReplyFailureKeepsEarlierPools() {
        QStringList seen;
        const auto collect = [&](const MachinePoolModel &p) { seen << p.pool; };
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            MachinePoolModel::readReply(R"({"POOLS":[{"POOL":0},{"POOL":1,"Stratum Active":"yes"}]})", collect));
        QCOMPARE(seen, QStringList{"0"});
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, MachinePoolModel::readReply("{}", collect));
    }
};

RIGWELL_TEST_MAIN(TestParseMachineLogUtils)
#include "test_parse_machine_log_utils.moc"
