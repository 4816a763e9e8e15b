/*
 * Tests how commands are worded for each kind of miner. CommandVocabulary::machineKind sorts a
 * machine as Ordinary, Q905 or Antminer from its cpu and machineType text. formFor rewrites one
 * command for that kind, or gives nothing when the kind has no such command, and adaptForMachine
 * does the same for a whole button list, dropping entries too. Builders assemble commands and
 * throw on fields that would break their comma layout, and HiUtils::buildSendMessage fills
 * placeholders from a ScanIpModel. The reply checks and MinerRefusal judge what miners send back,
 * and the fixed time now is passed wherever a form embeds the current time.
 */
#include "app/hi_constant.h"
#include "miner/command_vocabulary.h"
#include "miner/hi_constant_commands.h"
#include "miner/miner_refusal.h"
#include "miner/send_message.h"
#include "test_env.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// Lets MachineKind be a column in the data tables.
Q_DECLARE_METATYPE(MachineKind)

namespace {

// Fixed seconds value passed as the current time, so the Q905 sleep form can be compared exactly.
constexpr qint64 now = 1700000000;
// Expected text for rows where formFor returns nothing; value_or supplies it in the test.
const QString notSent = QStringLiteral("<not sent>");

QString logText() {
    QFile file("log_file1.txt");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Builds a scan entry with port 4028 and the address fields under test. nullopt leaves a field
// unset, which is not the same as an empty string.
ScanIpModel item(std::optional<QString> ip, std::optional<QString> targetIp, std::optional<QString> mask,
                 std::optional<QString> gateway) {
    ScanIpModel m;
    m.ip = ip;
    m.port = 4028;
    m.targetIp = targetIp;
    m.mask = mask;
    m.gateway = gateway;
    return m;
}

} // namespace

class TestCommandVocabulary : public QObject {
    Q_OBJECT
private slots:
    void machineKind_data() {
        QTest::addColumn<QString>("cpu");
        QTest::addColumn<QString>("machineType");
        QTest::addColumn<MachineKind>("kind");
        // A cpu text that contains Q905, matched case-sensitively, makes Q905. The Antminer row is
        // recognised by machineType alone, and anything else is Ordinary.
        QTest::newRow("ordinary board") << "CV1835"
                                        << "Tessel" << MachineKind::Ordinary;
        QTest::newRow("empty cpu") << ""
                                   << "" << MachineKind::Ordinary;
        QTest::newRow("Q905 inside the cpu text") << "A-Q905-B"
                                                  << "Tessel" << MachineKind::Q905;
        QTest::newRow("Antminer") << ""
                                  << "蚂蚁矿机" << MachineKind::Antminer;
        QTest::newRow("case matters") << "q905"
                                      << "Tessel" << MachineKind::Ordinary;
    }

    void machineKind() {
        QFETCH(QString, cpu);
        QFETCH(QString, machineType);
        QFETCH(MachineKind, kind);
        QCOMPARE(CommandVocabulary::machineKind(cpu, machineType), kind);
        ScanIpModel work;
        work.cpu = cpu;
        work.machineType = machineType;
        // The ScanIpModel overload must agree with the two-string one.
        QCOMPARE(CommandVocabulary::machineKind(work), kind);
    }

    void formsPerMachineKind_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("ordinary");
        QTest::addColumn<QString>("q905");
        QTest::addColumn<QString>("antminer");
        const QString setPool = "ascset|0,setpool,root,vulk,0,stratum+tcp://p:3333,acct.w1,x";
        // Ordinary boards take every command as given; only the Q905 and Antminer columns differ.
        QTest::newRow("reboot") << "ascset|0,reboot,1"
                                << "ascset|0,reboot,1"
                                << "ascset|0,reboot,1"
                                << R"({"command":"restart"})";
        // The Q905 sleep form appends 1: followed by the now value.
        QTest::newRow("sleep") << "ascset|0,softoff"
                               << "ascset|0,softoff"
                               << "ascset|0,softoff,1:1700000000"
                               << "ascset|0,softoff";
        // For Q905 the ascset|0, prefix and the setpool sub-command become setpool|. The Antminer
        // form is checked as JSON in the test.
        QTest::newRow("set pool") << setPool << setPool << "setpool|root,vulk,0,stratum+tcp://p:3333,acct.w1,x"
                                  << "addpool";
        // Normal and high-performance modes have no Q905 form, so they are not sent.
        QTest::newRow("normal mode") << "ascset|0,workmode,0"
                                     << "ascset|0,workmode,0" << notSent << "ascset|0,workmode,0";
        QTest::newRow("high performance") << "ascset|0,workmode,1"
                                          << "ascset|0,workmode,1" << notSent << "ascset|0,workmode,1";
        QTest::newRow("power mode") << "ascset|0,workmode,2"
                                    << "ascset|0,workmode,2"
                                    << "ascset|0,workmode,set,0"
                                    << "ascset|0,workmode,2";
        // Q905 renumbers power levels as worklevel: 13 gives 3, 1 gives -1 and 0 gives 0, while 16
        // has no form.
        QTest::newRow("power level 13") << "ascset|0,power-level-set,13"
                                        << "ascset|0,power-level-set,13"
                                        << "ascset|0,worklevel,set,3"
                                        << "ascset|0,power-level-set,13";
        QTest::newRow("power level 1") << "ascset|0,power-level-set,1"
                                       << "ascset|0,power-level-set,1"
                                       << "ascset|0,worklevel,set,-1"
                                       << "ascset|0,power-level-set,1";
        QTest::newRow("power level 0") << "ascset|0,power-level-set,0"
                                       << "ascset|0,power-level-set,0"
                                       << "ascset|0,worklevel,set,0"
                                       << "ascset|0,power-level-set,0";
        QTest::newRow("power level 16") << "ascset|0,power-level-set,16"
                                        << "ascset|0,power-level-set,16" << notSent << "ascset|0,power-level-set,16";
        QTest::newRow("LED on") << "ascset|0,led,0-1"
                                << "ascset|0,led,0-1"
                                << "ascset|0,led,0-1"
                                << "ascset|0,led,0-1";
        // A command outside the vocabulary passes unchanged for every kind.
        QTest::newRow("free command") << "summary"
                                      << "summary"
                                      << "summary"
                                      << "summary";
    }

    void formsPerMachineKind() {
        QFETCH(QString, command);
        QFETCH(QString, ordinary);
        QFETCH(QString, q905);
        QFETCH(QString, antminer);
        const auto formOf = [&](MachineKind kind) {
            return CommandVocabulary::formFor(command, kind, now).value_or(notSent);
        };
        QCOMPARE(formOf(MachineKind::Ordinary), ordinary);
        QCOMPARE(formOf(MachineKind::Q905), q905);
        // The addpool JSON takes the URL, user and password, joined by commas, as its parameter.
        // It is written indented, starting with a brace and a line break.
        if (antminer == QLatin1String("addpool")) {
            // Any layout of whitespace serves; the members are what the miner reads.
            const QJsonObject object = QJsonDocument::fromJson(formOf(MachineKind::Antminer).toUtf8()).object();
            QCOMPARE(object.value("command").toString(), QStringLiteral("addpool"));
            QCOMPARE(object.value("parameter").toString(), QStringLiteral("stratum+tcp://p:3333,acct.w1,x"));
            QVERIFY(formOf(MachineKind::Antminer).startsWith("{\n"));
        } else {
            QCOMPARE(formOf(MachineKind::Antminer), antminer);
        }
    }

    void commandListsPerMachine_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<MachineKind>("kind");
        QTest::addColumn<QStringList>("sent");
        const QStringList dhcp = CommandVocabulary::buttonCommands("8");
        const QStringList staticIp = CommandVocabulary::buttonCommands("10");
        const QStringList powerNoRestart{"ascset|0,workmode,2", "ascset|0,power-level-set,16"};
        // Button 8 is the DHCP switch plus a reboot. Q905 drops the reboot after an address
        // change, yet keeps it when the reboot is the whole list.
        QTest::newRow("DHCP, Q905 restarts by itself") << dhcp << MachineKind::Q905 << QStringList{"ascset|0,ip,d"};
        QTest::newRow("DHCP, ordinary board")
            << dhcp << MachineKind::Ordinary << QStringList{"ascset|0,ip,d", "ascset|0,reboot,1"};
        QTest::newRow("static, Q905") << staticIp << MachineKind::Q905
                                      << QStringList{"ascset|0,ip,s,[%ip%],[%mask%],[%gateway%]"};
        QTest::newRow("reboot alone, Q905 keeps it")
            << CommandVocabulary::buttonCommands("3") << MachineKind::Q905 << QStringList{"ascset|0,reboot,1"};
        // The level with no Q905 form is dropped while its neighbour is converted, so one command
        // remains.
        QTest::newRow("power mode level 16, Q905")
            << powerNoRestart << MachineKind::Q905 << QStringList{"ascset|0,workmode,set,0"};
        QTest::newRow("power mode level 16, ordinary") << powerNoRestart << MachineKind::Ordinary << powerNoRestart;
        // A list in which no command has a Q905 form comes out empty.
        QTest::newRow("normal mode, Q905 gets nothing")
            << QStringList{"ascset|0,workmode,0"} << MachineKind::Q905 << QStringList{};
        QTest::newRow("reboot batch, Antminer") << CommandVocabulary::buttonCommands("3") << MachineKind::Antminer
                                                << QStringList{R"({"command":"restart"})"};
    }

    void commandListsPerMachine() {
        QFETCH(QStringList, commands);
        QFETCH(MachineKind, kind);
        QFETCH(QStringList, sent);
        QCOMPARE(CommandVocabulary::adaptForMachine(commands, kind, now), sent);
    }

    void buttonsAndOptionLists() {
        QStringList codes;
        for (const KeyValueModel &button : HiConstant::buttonListTxt())
            codes << button.key;
        // Button codes keep the display order of buttonListTxt, not numeric order.
        QCOMPARE(codes, (QStringList{"1", "2", "3", "7", "9", "4", "8", "10", "11", "13", "5", "12", "6", "14"}));
        QCOMPARE(HiConstant::valueOfKey(HiConstant::buttonListTxt(), "10"), QStringLiteral("设为STATIC"));
        QCOMPARE(HiConstant::valueOfKey(HiConstant::monitoringCycleListTxt(), "6"), QStringLiteral("5000"));
        QCOMPARE(CommandVocabulary::buttonCommands("11"), QStringList{"ascset|0,softoff"});
        QCOMPARE(CommandVocabulary::buttonCommands("13"), QStringList{"ascset|0,reboot,1"});
        // Button 6 maps to no commands at all.
        QVERIFY(CommandVocabulary::buttonCommands("6").isEmpty());
        // q905WorkLevel maps button values: 15 gives 5 and 7 gives 0.
        QCOMPARE(CommandVocabulary::q905WorkLevel("15"), QStringLiteral("5"));
        QCOMPARE(CommandVocabulary::q905WorkLevel("7"), QStringLiteral("0"));
        QCOMPARE(CommandVocabulary::workMode("3"), QStringLiteral("ascset|0,workmode,2"));
        // The LED query spans 0-255 on Q905 and 0-5 on other boards.
        QCOMPARE(CommandVocabulary::ledQuery(MachineKind::Q905), QStringLiteral("ascset|0,led,0-255"));
        QCOMPARE(CommandVocabulary::ledQuery(MachineKind::Ordinary), QStringLiteral("ascset|0,led,0-5"));
    }

    void builders() {
        QCOMPARE(CommandVocabulary::setPool("root", "vulk", 2, "stratum+tcp://p:3333", "acct.w1.[%work_ip%]", "x"),
                 QStringLiteral("ascset|0,setpool,root,vulk,2,stratum+tcp://p:3333,acct.w1.[%work_ip%],x"));
        QCOMPARE(CommandVocabulary::staticIp("[%ip%]", "255.255.255.0", "10.0.0.1"),
                 QStringLiteral("ascset|0,ip,s,[%ip%],255.255.255.0,10.0.0.1"));
        QCOMPARE(CommandVocabulary::dns("1.1.1.1", "8.8.8.8"), QStringLiteral("ascset|0,dns,1.1.1.1,8.8.8.8"));
        // upgradePiece writes both byte arrays as lowercase hex, one after the other: 02 1e then
        // ab 00 give 021eab00.
        QCOMPARE(CommandVocabulary::upgradePiece(QByteArray("\x02\x1e", 2), QByteArray("\xab\x00", 2)),
                 QStringLiteral("ascset|0,upgrade,021eab00"));
        // A comma would shift every later field of the command on the miner.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 CommandVocabulary::setPool("root", "vulk", 0, "url", "w,1", "x"));
        // A line break in a DNS server is refused the same way. Pool slot 3 is refused too, while
        // slots 0 and 2 build.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CommandVocabulary::dns("1.1.1.1\n", "8.8.8.8"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, CommandVocabulary::setPool("r", "v", 3, "url", "w", "x"));
    }

    void passwordsAreMaskedInLogs() {
        const QString plain = CommandVocabulary::setPool("root", "s3cret", 0, "url", "w", "poolpw");
        // The field after the user name and the last field each become six asterisks; the other
        // fields stay as they are.
        QCOMPARE(CommandVocabulary::maskForLog(plain), QStringLiteral("ascset|0,setpool,root,******,0,url,w,******"));
        const QString q905 = *CommandVocabulary::formFor(plain, MachineKind::Q905, now);
        // The Q905 and Antminer forms move the fields around, so masking is checked there by the
        // absence of the password text.
        QVERIFY(!CommandVocabulary::maskForLog(q905).contains("s3cret"));
        const QString antminer = *CommandVocabulary::formFor(plain, MachineKind::Antminer, now);
        QVERIFY(!CommandVocabulary::maskForLog(antminer).contains("poolpw"));
        // A command without passwords is logged as it is.
        QCOMPARE(CommandVocabulary::maskForLog("ascset|0,reboot,1"), QStringLiteral("ascset|0,reboot,1"));
    }

    void placeholders_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<ScanIpModel>("work");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("logsError");
        const ScanIpModel full = item("10.0.3.25", "10.0.3.99", "255.255.255.0", "10.0.3.1");
        const ScanIpModel freeCommand = item("10.0.3.25", std::nullopt, std::nullopt, std::nullopt);
        QTest::newRow("worker.ip form") << "ascset|0,setpool,root,vulk,0,url,acct.w1.[%work_ip%],x" << full
                                        << "ascset|0,setpool,root,vulk,0,url,acct.w1.10x0x3x25,x" << false;
        // [%ip%] takes targetIp, not ip, and mask and gateway fill their own placeholders.
        QTest::newRow("static address") << "ascset|0,ip,s,[%ip%],[%mask%],[%gateway%]" << full
                                        << "ascset|0,ip,s,10.0.3.99,255.255.255.0,10.0.3.1" << false;
        // An empty mask and gateway leave empty fields rather than failing.
        QTest::newRow("static without mask and gateway")
            << "ascset|0,ip,s,[%ip%],[%mask%],[%gateway%]" << item("10.0.0.5", "10.0.0.5", "", "")
            << "ascset|0,ip,s,10.0.0.5,," << false;
        QTest::newRow("free command with work_ip")
            << "echo [%work_ip%] [%work_ip%]" << freeCommand << "echo 10x0x3x25 10x0x3x25" << false;
        // With no targetIp the [%ip%] placeholder cannot be filled. The whole message, work_ip
        // included, is returned as typed and an error is logged.
        QTest::newRow("free command with ip is sent as typed")
            << "x [%work_ip%] [%ip%]" << freeCommand << "x [%work_ip%] [%ip%]" << true;
        QTest::newRow("no placeholders") << "estats" << ScanIpModel() << "estats" << false;
        // Values from the miners' replies that are not addresses never reach the command.
        const QString staticForm = QStringLiteral("ascset|0,ip,s,[%ip%],[%mask%],[%gateway%]");
        QTest::newRow("mask with a comma")
            << staticForm << item("10.0.0.5", "10.0.0.5", "255.255.255.0,1", "10.0.0.1") << staticForm << true;
        QTest::newRow("gateway with a second line")
            << staticForm << item("10.0.0.5", "10.0.0.5", "255.255.255.0", "10.0.0.1\nascset|0,reboot,1") << staticForm
            << true;
        QTest::newRow("address that is a word")
            << staticForm << item("10.0.0.5", "miner", "255.255.0.0", "10.0.0.1") << staticForm << true;
        // A work ip that is not an address is refused in the same way.
        QTest::newRow("work ip with a comma")
            << "acct.[%work_ip%],x" << item("10.0.0.5,9", std::nullopt, std::nullopt, std::nullopt)
            << "acct.[%work_ip%],x" << true;
    }

    void placeholders() {
        QFETCH(QString, message);
        QFETCH(ScanIpModel, work);
        QFETCH(QString, sent);
        QFETCH(bool, logsError);
        // Only log text written after this point counts, so errors from earlier rows do not leak
        // into this row's check.
        const qsizetype logBefore = logText().size();
        QCOMPARE(HiUtils::buildSendMessage(message, work), sent);
        QCOMPARE(logText().mid(logBefore).contains("[buildSendMessage]出现异常 - "), logsError);
    }

    void replyJudgement() {
        // isFailureResult accepts the two failure words; status and success replies are not
        // failures.
        QVERIFY(CommandVocabulary::isFailureResult("未响应"));
        QVERIFY(CommandVocabulary::isFailureResult("失败"));
        QVERIFY(!CommandVocabulary::isFailureResult("STATUS=S"));
        QVERIFY(!CommandVocabulary::isFailureResult("Success"));
        // hasNoReply is true both for a missing reply and for an empty one.
        QVERIFY(CommandVocabulary::hasNoReply(std::nullopt));
        QVERIFY(CommandVocabulary::hasNoReply(QString("")));
        QVERIFY(!CommandVocabulary::hasNoReply(QString("x")));

        // A mode switch counts as done on status S or I, or on a JSON reply whose msg is success.
        for (const char *ok : {"STATUS=S,Msg=x", "STATUS=I,Msg=x", "{\"msg\":\"success\"}"})
            QVERIFY2(CommandVocabulary::isSwitchModeSuccess(ok), ok);
        QVERIFY(!CommandVocabulary::isSwitchModeSuccess("STATUS=E,Msg=Invalid command"));

        QVERIFY(CommandVocabulary::isUpgradePieceFailure("STATUS=E,Msg=upgrade failed"));
        QVERIFY(!CommandVocabulary::isUpgradePieceFailure("STATUS=I,Msg=upgrade ok"));

        // LED state is read per kind: on ordinary boards 1 is lit and 170 is not, and on Q905 it
        // is the reverse.
        QVERIFY(CommandVocabulary::isLedLit("1", MachineKind::Ordinary));
        QVERIFY(!CommandVocabulary::isLedLit("170", MachineKind::Ordinary));
        QVERIFY(CommandVocabulary::isLedLit("170", MachineKind::Q905));
        QVERIFY(!CommandVocabulary::isLedLit("1", MachineKind::Q905));
    }

    // A refusal is told by the reply's status in each shape miners send, and carries the miner's words; a
    // reply that only mentions an error elsewhere (a stats text, a pool named "E") is not one.
    void refusals_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message"); // empty: not a refusal
        QTest::newRow("text E") << "STATUS=E,When=1700000000,Code=14,Msg=Invalid command|"
                                << "Invalid command";
        QTest::newRow("text set failed") << "STATUS=E,When=1,Code=120,Msg=ASC 0 set failed: invalid user or password|"
                                         << "ASC 0 set failed: invalid user or password";
        // Without a Msg, the first section itself is the message, with its closing bar dropped.
        QTest::newRow("text fatal without Msg") << "STATUS=F,When=1|"
                                                << "STATUS=F,When=1";
        QTest::newRow("text S") << "STATUS=S,When=1,Code=119,Msg=ASC 0 set OK: led|"
                                << "";
        QTest::newRow("text I") << "STATUS=I,When=1,Code=118,Msg=ASC 0 set info: x|"
                                << "";
        // Only the first section's status is judged, so a later E section does not make a refusal.
        QTest::newRow("stats text, later E") << "STATUS=S,When=1,Msg=ok|STATUS=E,Msg=x|"
                                             << "";
        // Antminer sends STATUS as an object and other miners as an array of status objects; an
        // empty array is not a refusal.
        QTest::newRow("Antminer object") << R"({"STATUS":{"STATUS":"E","WHEN":"1","Msg":"Invalid command"}})"
                                         << "Invalid command";
        QTest::newRow("JSON array") << R"({"STATUS":[{"STATUS":"E","Code":14,"Msg":"Invalid command"}],"id":1})"
                                    << "Invalid command";
        QTest::newRow("JSON success") << R"({"STATUS":[{"STATUS":"S","Msg":"Added pool"}],"id":1})"
                                      << "";
        QTest::newRow("JSON empty status list") << R"({"STATUS":[]})"
                                                << "";
        // A bare reply carrying set failed is a refusal, with its whole text as the message, while
        // other plain text is not.
        QTest::newRow("bare set failed") << "ASC 0 set failed: pool slot 7"
                                         << "ASC 0 set failed: pool slot 7";
        QTest::newRow("plain reply") << "Upgrade ok(1)"
                                     << "";
    }
    void refusals() {
        QFETCH(QString, reply);
        QFETCH(QString, message);
        QCOMPARE(MinerRefusal::messageOf(reply).value_or(QString()), message);
        // Runs in every row: a 5000-character message is cut to kMaxMessageChars.
        const QString endless = "STATUS=E,Msg=" + QString(5000, 'x');
        QCOMPARE(MinerRefusal::messageOf(endless)->size(), MinerRefusal::kMaxMessageChars);
    }

    // Antminer units have no LED, address or DNS command: a list holding one is not sent to them at all.
    void missingCommands() {
        using CV = CommandVocabulary;
        // missingCommandReason gives a value when any command in the list has no Antminer form; an
        // LED, address or DNS command is enough, even beside a reboot.
        QVERIFY(CV::missingCommandReason({"ascset|0,led,0-1"}, MachineKind::Antminer));
        QVERIFY(CV::missingCommandReason({"ascset|0,ip,d", "ascset|0,reboot,1"}, MachineKind::Antminer));
        QVERIFY(CV::missingCommandReason({"ascset|0,ip,s,1.2.3.4,m,g", "ascset|0,dns,a,b"}, MachineKind::Antminer));
        // A reboot alone has an Antminer form, and Q905 accepts the LED command.
        QVERIFY(!CV::missingCommandReason({"ascset|0,reboot,1"}, MachineKind::Antminer));
        QVERIFY(!CV::missingCommandReason({"ascset|0,led,0-1"}, MachineKind::Q905));
        // An empty pool slot is no pool to add on an Antminer; a Tessel board clears the slot.
        const QString emptySlot = "ascset|0,setpool,root,vulk,2,,acct,x";
        // With an empty URL there is no Antminer form at all.
        QVERIFY(!CV::formFor(emptySlot, MachineKind::Antminer, now));
        QCOMPARE(CV::formFor(emptySlot, MachineKind::Ordinary, now).value_or(QString()), emptySlot);
    }
};

RIGWELL_TEST_MAIN(TestCommandVocabulary)
#include "test_command_vocabulary.moc"
