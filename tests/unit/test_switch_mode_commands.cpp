/*
 * Tests two static members of SwitchModeController with data tables. powerLevelError returns no
 * message for an accepted level and one of three exact messages otherwise. buildCommands turns a
 * mode, level and restart choice into the list of ascset commands. An unknown mode or a refused
 * level makes buildCommands throw std::invalid_argument.
 */
#include "controller/switch_mode_controller.h"
#include "test_env.h"

// What the switch-mode sheet accepts as a power level and the command list each choice makes.
class TestSwitchModeCommands : public QObject {
    Q_OBJECT

private slots:
    void powerLevelMessages_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("message");
        // Each expected text is compared exactly: one message for empty input, one for non-numeric
        // input, and one for any number outside the accepted ranges.
        QTest::newRow("empty") << ""
                               << "该字段为必填项";
        QTest::newRow("not a number") << "abc"
                                      << "该字段必须为数字";
        // The accepted levels are whole numbers from 0 to 4 and from 11 to 16. 7 lies between the
        // two ranges; -1, 1.5 and 17 fall outside them.
        QTest::newRow("between the ranges") << "7"
                                            << "该数字必须介于";
        QTest::newRow("negative") << "-1"
                                  << "该数字必须介于";
        QTest::newRow("fraction") << "1.5"
                                  << "该数字必须介于";
        QTest::newRow("above") << "17"
                               << "该数字必须介于";
        // An empty expected text means no message, since value_or maps the absent optional to an
        // empty string.
        QTest::newRow("zero") << "0"
                              << "";
        QTest::newRow("four") << "4"
                              << "";
        QTest::newRow("eleven") << "11"
                                << "";
        QTest::newRow("sixteen") << "16"
                                 << "";
    }
    void powerLevelMessages() {
        QFETCH(QString, level);
        QFETCH(QString, message);
        QCOMPARE(SwitchModeController::powerLevelError(level).value_or(QString()), message);
    }

    void commandLists_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("restart");
        QTest::addColumn<QStringList>("commands");
        // Modes 1, 2 and 3 give workmode 0, 1 and 2. Restart 1 appends a reboot command and 2 does
        // not. The level is used only in mode 3, where it adds a power-level-set command.
        QTest::newRow("normal") << "1"
                                << "" << 2 << QStringList{"ascset|0,workmode,0"};
        QTest::newRow("high performance, restart")
            << "2"
            << "" << 1 << QStringList{"ascset|0,workmode,1", "ascset|0,reboot,1"};
        QTest::newRow("power 12, restart")
            << "3"
            << "12" << 1 << QStringList{"ascset|0,workmode,2", "ascset|0,power-level-set,12", "ascset|0,reboot,1"};
        QTest::newRow("power 16") << "3"
                                  << "16" << 2 << QStringList{"ascset|0,workmode,2", "ascset|0,power-level-set,16"};
    }
    void commandLists() {
        QFETCH(QString, mode);
        QFETCH(QString, level);
        QFETCH(int, restart);
        QFETCH(QStringList, commands);
        QCOMPARE(SwitchModeController::buildCommands(mode, level, restart), commands);
    }

    void badChoicesAreRefused() {
        // Mode 4 is unknown, 7 is outside the accepted levels, and a line break inside the level
        // is refused too.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SwitchModeController::buildCommands("4", "", 2));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SwitchModeController::buildCommands("3", "7", 2));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SwitchModeController::buildCommands("3", "1\n2", 2));
    }
};

RIGWELL_TEST_MAIN(TestSwitchModeCommands)
#include "test_switch_mode_commands.moc"
