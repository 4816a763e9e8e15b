/*
 * Checks MachineLogModel's full field list, its JSON round trip, its rejection of a member of the
 * wrong JSON kind, and its shorter text form.
 */
#include "model/machine_log_model.h"
#include "test_env.h"

class TestMachineLogModel : public QObject {
    Q_OBJECT
private slots:
    void hasAllFieldsInDeclaredOrder() {
        const QStringList &names = MachineLogModel::fieldNames();
        // The list has 118 names, with id first, execType last and machineType at index 81, so
        // adding, removing or reordering a field breaks this test.
        QCOMPARE(names.size(), 118);
        QCOMPARE(names.first(), QStringLiteral("id"));
        QCOMPARE(names.last(), QStringLiteral("execType"));
        QCOMPARE(names.indexOf("machineType"), 81);
    }

    void jsonRoundTripKeepsAbsentFields() {
        MachineLogModel m;
        m.ip = "127.0.0.1";
        m.dna = "";
        m.updateAt = 1700000000000;
        m.pool1StratumActive = 0;
        const QJsonObject json = m.toJson();
        // worker was never set, so it comes out as JSON null; the empty dna and the zero flag must
        // still come back equal after fromJson.
        QVERIFY(json.value("worker").isNull());
        QCOMPARE(json.value("updateAt").toDouble(), 1700000000000.0);
        QCOMPARE(MachineLogModel::fromJson(json), m);
    }

    void wrongMemberKindIsAnError() {
        QJsonObject json{{"ip", 5}};
        // A number where ip expects text throws std::invalid_argument instead of being converted.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, MachineLogModel::fromJson(json));
    }

    void textFormListsLogFields() {
        MachineLogModel m;
        m.id = 7;
        m.ip = "1.2.3.4";
        const QString text = m.toString();
        QVERIFY(text.startsWith("MachineLogModel{id: 7, placeId: null, ip: 1.2.3.4"));
        QVERIFY(text.endsWith("worker: null, worklevel: null}"));
        // The text form ends at worklevel and leaves out the pool fields.
        QVERIFY(!text.contains("pool1Url"));
    }
};

RIGWELL_TEST_MAIN(TestMachineLogModel)
#include "test_machine_log_model.moc"
