/*
 * Checks the change-IP form's inputs. ChangeIpController::fetchDNS fills the two DNS fields from
 * the resolver file given by setResolvConfPath. HostNetworkSettings reads nameservers and the
 * default route from files. ChangeIpForm's static checks give the messages for the range and
 * address fields. The controller tests set the path before calling fetchDNS, read results from
 * form() and formErrors(), and read the log file back to see what fetchDNS reported.
 */
#include "app/host_network_settings.h"
#include "controller/change_ip_controller.h"
#include "test_env.h"

#include <QFile>

// What the change-IP form starts from and what it lets through: the computer's DNS servers and default gateway read
// from fixture files, and the messages of the range and address fields.
class TestChangeIpInputs : public QObject {
    Q_OBJECT

    static QString fixture(const QString &name) { return QStringLiteral(RIGWELL_FIXTURES_DIR "/network/") + name; }
    // Reads the log written so far from the working directory. An absent or unreadable file gives
    // an empty string, so a contains() check on it fails.
    static QString logText() {
        QFile file(QStringLiteral("./log_file1.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void dnsFieldsFromTheResolverConfiguration_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("dns1");
        QTest::addColumn<QString>("dns2");
        QTest::addColumn<QString>("logLine");
        // With a single nameserver both fields take it, and the log names it as DNS 2 as well.
        QTest::newRow("one nameserver fills both") << "resolv_one.conf"
                                                   << "10.10.9.53"
                                                   << "10.10.9.53"
                                                   << "DNS 2: 10.10.9.53";
        // Commented lines, the local stub resolver and IPv6 servers are no use to a miner.
        QTest::newRow("comments, loopback and IPv6 skipped") << "resolv_mixed.conf"
                                                             << "10.10.9.10"
                                                             << "10.10.9.11"
                                                             << "DNS 1: 10.10.9.10";
        // When no usable server is found, or the file is absent, the fields keep their earlier
        // values. Only the log line tells these two cases apart.
        QTest::newRow("only a local stub: fields kept") << "resolv_stub.conf"
                                                        << "kept1"
                                                        << "kept2"
                                                        << "在 /etc/resolv.conf 中未找到 DNS 服务器。";
        QTest::newRow("missing file: fields kept") << "absent.conf"
                                                   << "kept1"
                                                   << "kept2"
                                                   << "/etc/resolv.conf 文件不存在。";
    }
    void dnsFieldsFromTheResolverConfiguration() {
        QFETCH(QString, file);
        QFETCH(QString, dns1);
        QFETCH(QString, dns2);
        QFETCH(QString, logLine);
        ChangeIpController controller(HomeServices{}, nullptr, nullptr);
        // Seeding the fields first lets the kept rows prove that a failed read does not clear
        // them.
        controller.form().dns1 = QStringLiteral("kept1");
        controller.form().dns2 = QStringLiteral("kept2");
        controller.setResolvConfPath(fixture(file));
        controller.fetchDNS();
        QCOMPARE(controller.form().dns1, dns1);
        QCOMPARE(controller.form().dns2, dns2);
        // The expected line is passed as the failure message, so a miss shows what was looked for.
        QVERIFY2(logText().contains(logLine), qPrintable(logLine));
    }

    // All three usable servers come back in file order, so the mixed row's two fields are the
    // first two of them.
    void nameserversInFileOrder() {
        QCOMPARE(HostNetworkSettings::readDnsServers(fixture(QStringLiteral("resolv_mixed.conf"))).servers,
                 QStringList({"10.10.9.10", "10.10.9.11", "10.10.9.12"}));
    }

    void defaultGatewayFromTheRoutingTable() {
        // Two default routes: the lower metric wins; the gateway is stored with its first byte last.
        const auto route = HostNetworkSettings::readDefaultRoute(fixture(QStringLiteral("route_default.txt")));
        // readDefaultRoute gives an empty optional when no route qualifies or the file cannot be
        // read, and the checks below rely on that.
        QVERIFY(route);
        QCOMPARE(route->interfaceName, QStringLiteral("eth0"));
        QCOMPARE(route->gateway, QStringLiteral("127.193.1.254"));
        // Only a local route and a default route that is down.
        QVERIFY(!HostNetworkSettings::readDefaultRoute(fixture(QStringLiteral("route_none.txt"))));
        QVERIFY(!HostNetworkSettings::readDefaultRoute(fixture(QStringLiteral("absent.txt"))));
    }

    void formMessages_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rangeMessage");   // empty: valid
        QTest::addColumn<QString>("addressMessage"); // empty: valid
        const QString range = QStringLiteral("e.g. 192.168.3.1\ne.g. 192.168.3.1-10");
        const QString address = QStringLiteral("e.g. 192.168.3.1");
        const QString required = QStringLiteral("该字段为必填项");
        // An empty text gets the required-field message from both checks rather than a format
        // example.
        QTest::newRow("empty") << "" << required << required;
        QTest::newRow("one address") << "10.10.3.1"
                                     << ""
                                     << "";
        // A range is allowed only in the last number: 1-10 passes the range check, but the address
        // field takes one address and answers with its example.
        QTest::newRow("last-number range") << "10.10.3.1-10"
                                           << "" << address;
        // Each bound must be at most 255 and the low bound must not exceed the high one, so 1-256
        // and 10-1 both fail.
        QTest::newRow("range past 255") << "10.10.3.1-256" << range << address;
        QTest::newRow("reversed range") << "10.10.3.10-1" << range << address;
        QTest::newRow("range in the third number") << "10.10.1-3.1" << range << address;
        QTest::newRow("two ranges") << "10.10.1-3.1-9" << range << address;
        QTest::newRow("comma inside") << "10.10.3.1,x" << range << address;
        // Nothing is trimmed: a trailing space or line break fails both checks.
        QTest::newRow("trailing blank") << "10.10.3.1 " << range << address;
        QTest::newRow("line break") << "10.10.3.1\n" << range << address;
    }
    void formMessages() {
        QFETCH(QString, text);
        QFETCH(QString, rangeMessage);
        QFETCH(QString, addressMessage);
        // value_or turns the absent message of a valid field into an empty string, so it matches
        // the empty expectations.
        QCOMPARE(ChangeIpForm::segmentError(text).value_or(QString()), rangeMessage);
        QCOMPARE(ChangeIpForm::addressError(text).value_or(QString()), addressMessage);
    }

    // The mask, gateway and DNS fields count only while the manual settings are on.
    void manualFieldsCheckedOnlyWhenOn() {
        ChangeIpController controller(HomeServices{}, nullptr, nullptr);
        controller.form().segment = QStringLiteral("10.10.3.1-5");
        // This mask is malformed, yet the form stays valid while the manual settings are off.
        controller.form().mask = QStringLiteral("255.255.255.0,1");
        QVERIFY(controller.isFormValid());
        controller.setUseDefaultMachineGateway(true);
        // After setUseDefaultMachineGateway(true) the mask is checked and the empty gateway counts
        // as missing.
        QVERIFY(!controller.isFormValid());
        QCOMPARE(controller.formErrors().mask, QStringLiteral("e.g. 192.168.3.1"));
        QCOMPARE(controller.formErrors().gateway, QStringLiteral("该字段为必填项"));
        controller.form().mask = QStringLiteral("255.255.255.0");
        controller.form().gateway = QStringLiteral("10.10.3.254");
        controller.form().dns1 = QStringLiteral("10.10.3.53");
        controller.form().dns2 = QStringLiteral("10.10.3.53");
        // With mask, gateway and both DNS fields holding addresses, the form passes again.
        QVERIFY(controller.isFormValid());
    }
};

RIGWELL_TEST_MAIN(TestChangeIpInputs)
#include "test_change_ip_inputs.moc"
