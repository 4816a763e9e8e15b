/*
 * Checks the alert rules through two data-driven entry points. evaluateCondition takes a condition
 * code and two numbers as text and returns "2" when the comparison holds, or an empty string
 * otherwise. parseException runs an AlertEvaluator, built from the row's triggers and a single
 * pool profile, over one machine record and three pool users. It returns the marks of every alert
 * raised, joined in trigger order: "1" for each pool mismatch and "2" for each temperature trigger
 * that fires.
 */
#include "engine/alert_conditions.h"
#include "engine/alert_evaluator.h"
#include "test_env.h"

namespace {

// Builds an enabled trigger. Value and condition stay optional so that rows can leave either one
// out.
TriggerModel trigger(const char *attribute, std::optional<QString> value, std::optional<QString> condition) {
    TriggerModel t;
    t.attribute = attribute;
    t.triggerValue = value;
    t.triggerCondition = condition;
    t.enable = true;
    return t;
}

// The only profile any evaluator gets: name "main", worker "w1" and the pool addresses a, b and c
// in that order.
PoolModel profile() {
    PoolModel p;
    p.name = "main";
    p.worker = "w1";
    p.pool1 = "stratum+tcp://a:3333";
    p.pool2 = "stratum+tcp://b:3333";
    p.pool3 = "stratum+tcp://c:3333";
    return p;
}

// Fills at most the first three URLs into the pool fields and leaves the rest unset, so a shorter
// list models a machine with fewer pools.
MachineLogModel machine(std::optional<QString> temp, QStringList urls) {
    MachineLogModel m;
    m.temp = temp;
    if (urls.size() > 0)
        m.pool1Url = urls[0];
    if (urls.size() > 1)
        m.pool2Url = urls[1];
    if (urls.size() > 2)
        m.pool3Url = urls[2];
    return m;
}

// The profile's three addresses in rotated order, for rows where a different order must not count
// as a change.
const QStringList kProfileUrls{"stratum+tcp://c:3333", "stratum+tcp://a:3333", "stratum+tcp://b:3333"};

} // namespace

using Users = QList<std::optional<QString>>;
// Lets QTest columns hold these types so that QFETCH can read them back.
Q_DECLARE_METATYPE(TriggerModel)
Q_DECLARE_METATYPE(MachineLogModel)

class TestAlertEvaluator : public QObject {
    Q_OBJECT
private slots:
    // By these rows, code 1 is greater, 2 is less, 3 is equal and 4 is not equal. Readings are
    // compared as numbers, so 40 equals 40.00.
    void evaluateCondition_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("mark");
        QTest::newRow("greater holds") << "1"
                                       << "41"
                                       << "40"
                                       << "2";
        // Equal values fail the greater test, so the comparison is strict.
        QTest::newRow("greater equal") << "1"
                                       << "40"
                                       << "40"
                                       << "";
        QTest::newRow("less than reads as labelled") << "2"
                                                     << "39"
                                                     << "40"
                                                     << "2";
        QTest::newRow("less than not on equal") << "2"
                                                << "40"
                                                << "40"
                                                << "";
        QTest::newRow("equal to reads as labelled") << "3"
                                                    << "40"
                                                    << "40.00"
                                                    << "2";
        QTest::newRow("equal not on less") << "3"
                                           << "39"
                                           << "40"
                                           << "";
        QTest::newRow("not equal") << "4"
                                   << "39"
                                   << "40"
                                   << "2";
        // Surrounding blanks and a leading plus sign are accepted, so " +41.5 " reads as 41.5.
        QTest::newRow("blanks and sign") << "1"
                                         << " +41.5 "
                                         << "40"
                                         << "2";
        // Any code other than 1 to 4 gives no mark, even when 41 is greater than 40.
        QTest::newRow("unknown code") << "9"
                                      << "41"
                                      << "40"
                                      << "";
        QTest::newRow("empty reading") << "1"
                                       << ""
                                       << "40"
                                       << "";
        // Two numbers in one reading do not parse, so no mark is given.
        QTest::newRow("two readings") << "1"
                                      << "41 42"
                                      << "40"
                                      << "";
    }
    void evaluateCondition() {
        QFETCH(QString, code);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, mark);
        QCOMPARE(AlertConditions::evaluateCondition(code, left, right), mark);
    }

    void parseException_data() {
        QTest::addColumn<QList<TriggerModel>>("triggers");
        QTest::addColumn<MachineLogModel>("record");
        QTest::addColumn<Users>("users");
        QTest::addColumn<QString>("execType");

        // pool checks the record against the profile named "main". hot fires when the temperature
        // is above 40, using code 1.
        const TriggerModel pool = trigger("1", "main", std::nullopt);
        const TriggerModel hot = trigger("2", "40", "1");
        const Users same{"w1", "w1", "w1"};
        QTest::newRow("no triggers") << QList<TriggerModel>{} << machine("50", kProfileUrls) << same << "";
        // The same three addresses in another order, with the same worker on each pool, give no
        // mark.
        QTest::newRow("pool matches in other order")
            << QList<TriggerModel>{pool} << machine("30", kProfileUrls) << same << "";
        // One address that is not in the profile gives a single pool mark.
        QTest::newRow("pool address changed")
            << QList<TriggerModel>{pool}
            << machine("30", {"stratum+tcp://a:3333", "stratum+tcp://x:1", "stratum+tcp://c:3333"}) << same << "1";
        QTest::newRow("worker differs") << QList<TriggerModel>{pool} << machine("30", kProfileUrls)
                                        << Users{"w1", "w1", "w2"} << "1";
        // An unknown address and a differing worker give one mark each, so one pool trigger can
        // add "11".
        QTest::newRow("worker and address")
            << QList<TriggerModel>{pool} << machine("30", {"x"}) << Users{"w1", "w1", "w2"} << "11";
        QTest::newRow("fewer than three pools is a pool mark")
            << QList<TriggerModel>{pool} << machine("30", {"stratum+tcp://a:3333"}) << same << "1";
        // With no URLs and no users, both the address check and the worker check fail: two marks.
        QTest::newRow("no pools at all") << QList<TriggerModel>{pool} << machine("30", {})
                                         << Users{std::nullopt, std::nullopt, std::nullopt} << "11";
        // A trigger naming a profile that is not in the list raises nothing, even for a record
        // with no pools at all.
        QTest::newRow("profile gone") << QList<TriggerModel>{trigger("1", "renamed", std::nullopt)} << machine("30", {})
                                      << same << "";
        // Marks follow trigger order: first the pool trigger's address mark, then the temperature
        // mark for 41 over 40.
        QTest::newRow("pool and temperature") << QList<TriggerModel>{pool, hot} << machine("41", {"x"}) << same << "12";
        // Each temperature trigger marks on its own: 41 is above 40, and 41 is not equal to 10.
        QTest::newRow("two temperature triggers")
            << QList<TriggerModel>{hot, trigger("2", "10", "4")} << machine("41", kProfileUrls) << same << "22";
        QTest::newRow("no temperature reading")
            << QList<TriggerModel>{hot} << machine(std::nullopt, kProfileUrls) << same << "";
        // A missing temperature or an empty one raises nothing.
        QTest::newRow("unreadable temperature") << QList<TriggerModel>{hot} << machine("", kProfileUrls) << same << "";
        // A value the settings file holds that is not a number never raises an alert, nor stops the record.
        QTest::newRow("trigger value not a number")
            << QList<TriggerModel>{trigger("2", "forty", "1"), hot} << machine("41", kProfileUrls) << same << "2";
        // "41 42" is not a number, so not-equal gives no mark rather than counting the reading as
        // different.
        QTest::newRow("reading not a number")
            << QList<TriggerModel>{trigger("2", "40", "4")} << machine("41 42", kProfileUrls) << same << "";
        // A temperature trigger that lacks its value or its condition stays silent.
        QTest::newRow("trigger without value")
            << QList<TriggerModel>{trigger("2", std::nullopt, "1")} << machine("41", kProfileUrls) << same << "";
        QTest::newRow("trigger without condition")
            << QList<TriggerModel>{trigger("2", "40", std::nullopt)} << machine("41", kProfileUrls) << same << "";
    }
    void parseException() {
        QFETCH(QList<TriggerModel>, triggers);
        QFETCH(MachineLogModel, record);
        QFETCH(Users, users);
        QFETCH(QString, execType);
        // Every row builds its own evaluator with the one profile, so rows share no state.
        const AlertEvaluator evaluator(triggers, {profile()});
        QCOMPARE(evaluator.parseException(record, users[0], users[1], users[2]), execType);
    }
};

RIGWELL_TEST_MAIN(TestAlertEvaluator)
#include "test_alert_evaluator.moc"
