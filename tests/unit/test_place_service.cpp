/*
 * Tests PlaceService against the real user-scope ini store and an on-disk address database in
 * places.db. init wipes both, along with the log file. restart then builds a service on the same
 * ScanIpDao the way a new program start would, so each change can be checked in memory and again
 * after it is read back. The helpers read raw stored values, build farms, triggers, schedules and
 * pools, and imitate another process by renaming a changed copy over the settings file.
 * FakeJobRunner follows a ScheduleStore and records which schedule jobs the service asks it to
 * start and stop.
 */
#include "app/hi_cache.h"
#include "app/hi_cache_keys.h"
#include "app/hi_constant.h"
#include "app/secret_box.h"
#include "app/settings_errors.h"
#include "db/hi_db_manager.h"
#include "db/scan_ip_dao.h"
#include "engine/schedule_job_follower.h"
#include "service/place_service.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Reads the log from the working directory; a missing file gives empty text, so contains checks
// fail instead of throwing.
QString logText() {
    QFile file(QStringLiteral("log_file1.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Returns the raw stored text for a key, or an empty string when the key is absent.
QString stored(const char *key) {
    return HiCache::getInstance()->getString(QLatin1String(key)).value_or(QString());
}

// Text that is missing or is not a JSON array parses to an empty array, so size checks see 0.
QJsonArray storedArray(const char *key) {
    return QJsonDocument::fromJson(stored(key).toUtf8()).array();
}

// A farm without a description; the log shows this as placeDesc: null.
Place farm(const QString &id, const QString &name) {
    return Place{id, name, std::nullopt};
}

TriggerModel trigger(const QString &id, const QString &placeId, bool enable = true) {
    return {id, placeId, QStringLiteral("2"), QStringLiteral("40"), QStringLiteral("1"), enable};
}

// The stored code "5 7 * * 1,5" is what buildScheduleCode gives for 07:05 on days 1 and 5, as the
// first scheduleExpression row shows.
ScheduleModel schedule(const QString &id, const QString &placeId) {
    return {id, placeId, QStringLiteral("1"),          QStringLiteral("07:05"), QStringList{"1", "5"},
            10, true,    QStringLiteral("5 7 * * 1,5")};
}

// Only the first pool address is set; pool2 and pool3 stay empty optionals.
PoolModel pool(const QString &id, const QString &password) {
    return {id,
            QStringLiteral("main"),
            QStringLiteral("acct"),
            QStringLiteral("stratum+tcp://pool.example:3333"),
            std::nullopt,
            std::nullopt,
            password};
}

// Records the jobs the service asks for; an expression "bad" cannot be started.
class FakeJobRunner : public ScheduleJobFollower {
public:
    // A "bad" code throws before it is recorded, so started lists only jobs that actually began.
    void startJob(const ScheduleModel &s) override {
        if (s.scheduleCode == QStringLiteral("bad"))
            throw std::invalid_argument("cannot read the expression bad");
        started << *s.id;
    }
    // removeOne both checks and removes, so started holds only running jobs; stopping an id that
    // was never started throws, and the service must handle that.
    void stopJob(const QString &id) override {
        if (!started.removeOne(id))
            throw std::invalid_argument("no job for " + id.toStdString());
        stopped << id;
    }
    // Only records the call; started is left as it is.
    void stopAllJobs() override { allStopped = true; }
    QStringList started, stopped;
    bool allStopped = false;
};

// Changes the store as another process does: it reads the file, makes its change and renames a new file over the
// old one.
void writeAsAnotherProcess(const std::function<void(QSettings &)> &change) {
    // The counter lives across calls within the program run, so each copy gets a new name;
    // QFile::copy does not overwrite an existing target.
    static int writes = 0;
    const QString file = HiCache::getInstance()->fileName();
    const QString copy = file + QStringLiteral(".other%1").arg(++writes); // a name this process never opened
    QVERIFY(QFile::copy(file, copy));
    {
        // The copy is opened, changed, synced and checked inside its own block, so everything is
        // written and closed before the rename.
        QSettings other(copy, QSettings::IniFormat);
        change(other);
        other.sync();
        QCOMPARE(other.status(), QSettings::NoError);
    }
    // A result of 0 means the rename succeeded, so the settings file name now refers to the other
    // process's content.
    QCOMPARE(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
}

// Another process's farm "Elsewhere" with segment 127.0.9.1-2, pool "theirs", trigger and schedule "t-other" and
// "s-other"; it keeps the rest of what the file holds.
void addTheirsAsAnotherProcess() {
    // The farm list and segment map live in one JSON document under settingKey; they are parsed,
    // extended with the farm elsewhere and its single enabled segment, and written back.
    writeAsAnotherProcess([](QSettings &store) {
        AppSettingModel document =
            HiConstant::parseSettingConfig(store.value(QLatin1String(CacheKey::settingKey)).toString());
        document.placeList->append(farm(QStringLiteral("elsewhere"), QStringLiteral("Elsewhere")));
        (*document.networkSegmentMap)[QStringLiteral("elsewhere")] =
            NetworkSegment{QStringLiteral("elsewhere"), QStringLiteral("Elsewhere"),
                           QList<Segment>{Segment{true, QStringLiteral("127.0.9.1-2"), QString()}}};
        store.setValue(QLatin1String(CacheKey::settingKey), document.toJsonText());
        // Reads a stored JSON list, appends one item and stores it compactly; a missing key reads
        // as an empty array, so the first item creates the list.
        const auto append = [&](const char *key, const QJsonObject &item) {
            QJsonArray array = QJsonDocument::fromJson(store.value(QLatin1String(key)).toString().toUtf8()).array();
            array.append(item);
            store.setValue(QLatin1String(key), QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
        };
        PoolModel theirs = pool(QStringLiteral("p-other"), QStringLiteral("plain"));
        // The name theirs lets later checks see that this pool stays first in the list.
        theirs.name = QStringLiteral("theirs");
        append(CacheKey::poolSettingKey, theirs.toJson());
        append(CacheKey::triggerSettingKey, trigger(QStringLiteral("t-other"), QStringLiteral("elsewhere")).toJson());
        append(CacheKey::scheduleSettingKey, schedule(QStringLiteral("s-other"), QStringLiteral("elsewhere")).toJson());
    });
}

} // namespace

// Tests that call restart lose the service behind any earlier PlaceService pointer; after a
// restart they go through the returned pointer or m_service.
class TestPlaceService : public QObject {
    Q_OBJECT

    std::unique_ptr<ScanIpDao> m_dao;
    std::unique_ptr<PlaceService> m_service;

    // A new program start on the same store and database.
    PlaceService *restart() {
        // The service is given the raw DAO pointer, so the DAO must outlive every service built
        // here; init follows that order. init must run before the service is used.
        m_service = std::make_unique<PlaceService>(m_dao.get());
        m_service->init();
        return m_service.get();
    }

    // Counts the stored addresses of one farm, passing an empty filter list.
    int addressCount(const QString &placeId) { return m_dao->getScanIpList({}, placeId).size(); }

private slots:
    // The order matters: the service holds the DAO's raw pointer and goes first, and database
    // connections are closed before places.db is removed, so each test starts from an empty store
    // and an empty file.
    void init() {
        QFile::remove(QStringLiteral("log_file1.txt"));
        QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Rigwell"),
                        QStringLiteral("rigwell"));
        store.clear();
        store.sync();
        m_service.reset();
        m_dao.reset();
        HiDBManager::closeAll();
        QFile::remove(QStringLiteral("places.db"));
        m_dao = std::make_unique<ScanIpDao>(HiDBManager::openAt(QStringLiteral("places.db")));
        restart();
    }

    void freshInstallationDefaults() {
        PlaceService *s = m_service.get();
        // The static accessor returns the service restart just built.
        QCOMPARE(PlaceService::to(), s);
        QCOMPARE(s->placeList().size(), 1);
        QCOMPARE(s->currentPlaceName(), QStringLiteral("My Farm"));
        QCOMPARE(s->currentPlaceId(), s->placeList().first().id);
        QVERIFY(s->pools().poolList().isEmpty() && s->triggers().triggerList().isEmpty() &&
                s->schedules().scheduleList().isEmpty());
        QVERIFY(s->segmentList().isEmpty());
        QCOMPARE(s->scan().enableScanLoop(), false);
        // The scan interval defaults to 5 and the delay to 0.2; the stored keys below hold the
        // same values.
        QCOMPARE(s->scan().autoScanSelectedValue(), 5);
        QCOMPARE(s->scan().threadCountSelectedValue(), ScanSettingsStore::defaultThreadCount);
        QVERIFY(s->scan().threadCountList().contains(ScanSettingsStore::defaultThreadCount));
        QCOMPARE(m_service->scan().scanSettings().threadCount, ScanSettingsStore::defaultThreadCount);
        QCOMPARE(s->scan().threadDelay(), 0.2);
        // Written at once: the interval, the worker count and the delay; pools, triggers, schedules and the loop not.
        QCOMPARE(HiCache::getInstance()->getInt(CacheKey::autoScanIntervalKey), std::optional<qint64>(5));
        // The stored worker count is 30, matching the logged initial count; the other keys are
        // checked for absence.
        QCOMPARE(HiCache::getInstance()->getInt(CacheKey::threadCountIntervalKey), std::optional<qint64>(30));
        QCOMPARE(stored(CacheKey::threadDelayIntervalKey), QStringLiteral("0.2"));
        for (const char *key : {CacheKey::poolSettingKey, CacheKey::triggerSettingKey, CacheKey::scheduleSettingKey,
                                CacheKey::enableLoopKey})
            QVERIFY2(!HiCache::getInstance()->contains(QLatin1String(key)), key);
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("] 初始化线程个数:30\n")));
        QVERIFY(log.contains(QStringLiteral("] 初始化线程延迟:0.2\n")));
        QVERIFY(log.contains(QStringLiteral("] PlaceService  初始化完毕\n")));
    }

    void deletingAFarmRemovesItsSegmentsTriggersSchedulesAndAddresses() {
        PlaceService *s = m_service.get();
        FakeJobRunner runner;
        // The runner follows before any schedule is added, so every added schedule's job start is
        // recorded.
        runner.followSchedules(s->schedules());
        const Place home = s->currentPlace().value();
        const Place north = farm(QStringLiteral("n1"), QStringLiteral("North"));
        s->doAddPlace(north);
        QCOMPARE(s->currentPlaceId(), home.id); // a new farm does not become current
        // The description " rack " is stored trimmed as "rack", and the range 1-20 stores 20
        // addresses.
        QCOMPARE(s->addSegmentWithAddresses(north, QStringLiteral("127.0.0.1-20"), QStringLiteral(" rack ")),
                 std::nullopt);
        QCOMPARE(s->addSegmentWithAddresses(home, QStringLiteral("127.0.1.1-5"), QString()), std::nullopt);
        s->triggers().addTrigger(trigger(QStringLiteral("t-north"), north.id));
        s->triggers().addTrigger(trigger(QStringLiteral("t-home"), home.id));
        s->schedules().addSchedule(schedule(QStringLiteral("s-north"), north.id));
        s->schedules().addSchedule(schedule(QStringLiteral("s-home"), home.id));
        QCOMPARE(addressCount(north.id), 20);
        QCOMPARE(s->getSegmentListByPlaceId(north.id).first().desc, std::optional<QString>(QStringLiteral("rack")));

        // Removes the farm's segments, triggers and schedules from the settings, and its addresses
        // from the database.
        s->doDelPlace(north);
        // The job of the farm's schedule stops with it; the other farm's keeps running.
        QCOMPARE(runner.stopped, QStringList{QStringLiteral("s-north")});
        QCOMPARE(runner.started, QStringList{QStringLiteral("s-home")});

        // In memory now, and from the store at the next start.
        for (int start = 0; start < 2; ++start) {
            PlaceService *view = start == 0 ? s : restart();
            QCOMPARE(view->placeList().size(), 1);
            QVERIFY(!view->networkSegmentMap().contains(north.id));
            QCOMPARE(view->triggers().triggerList().size(), 1);
            QCOMPARE(view->triggers().triggerList().first().id, std::optional<QString>(QStringLiteral("t-home")));
            QVERIFY(view->schedules().getScheduleListByPlaceId(north.id).isEmpty());
            QCOMPARE(view->schedules().scheduleList().size(), 1);
            // Only the home farm's enabled segment is left.
            QCOMPARE(view->currentEnableSegment(), QStringList{QStringLiteral("127.0.1.1-5")});
        }
        QCOMPARE(addressCount(north.id), 0);
        QCOMPARE(addressCount(home.id), 5);
    }

    void deletingTheCurrentFarmLeavesNone() {
        PlaceService *s = m_service.get();
        // With no current farm left, the id and name are empty strings and there is neither a
        // segment list nor a current network segment, both now and after a restart.
        s->doDelPlace(s->currentPlace().value());
        QVERIFY(logText().contains(QStringLiteral("删除了已选择的场地, 将现有场置空")));
        for (int start = 0; start < 2; ++start) {
            PlaceService *view = start == 0 ? s : restart();
            QCOMPARE(view->currentPlace(), std::nullopt);
            QCOMPARE(view->currentPlaceId(), QString());
            QCOMPARE(view->currentPlaceName(), QString());
            QVERIFY(view->segmentList().isEmpty());
            QCOMPARE(view->currentNetworkSegment(), std::nullopt);
        }
    }

    void changeCurrentPlace() {
        PlaceService *s = m_service.get();
        const Place north = farm(QStringLiteral("n1"), QStringLiteral("North"));
        s->doAddPlace(north);
        // The spy counts current-farm changes from here on, so adding the farm is not counted.
        QSignalSpy current(s, &PlaceService::currentPlaceChanged);
        s->changeCurrentPlace(north.id);
        s->changeCurrentPlace(north.id); // the same farm again is no change
        QCOMPARE(current.count(), 1);
        QCOMPARE(current.first().first().toString(), north.id);
        // The log shows the farm's id and its full text form.
        QVERIFY(logText().contains(QStringLiteral("placeId = n1  place = Place{id: n1, placeName: North, "
                                                  "placeDesc: null}")));
        // The choice is stored and read back at the next start.
        QCOMPARE(restart()->currentPlaceId(), north.id);
        // An unknown id throws invalid_argument and leaves the current farm as it was.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, m_service->changeCurrentPlace(QStringLiteral("nope")));
        QCOMPARE(m_service->currentPlaceId(), north.id);
    }

    // A second copy of a segment text is refused: deleting either copy would take the addresses of both.
    void sameSegmentTwiceIsRefused() {
        PlaceService *s = m_service.get();
        const Place home = s->currentPlace().value();
        const Place north = farm(QStringLiteral("n1"), QStringLiteral("North"));
        s->doAddPlace(north);
        const QString text = QStringLiteral("127.0.0.1-4");
        QCOMPARE(s->addSegmentWithAddresses(home, text, QStringLiteral("a")), std::nullopt);
        // The settings text is captured so the refused add can be shown to write nothing.
        const QString before = stored(CacheKey::settingKey);
        // The duplicate is refused with its message key, the stored settings are unchanged and the
        // first copy's 4 addresses remain.
        QCOMPARE(s->addSegmentWithAddresses(home, text, QStringLiteral("b")),
                 std::optional<QString>(QStringLiteral("网段已存在")));
        QCOMPARE(stored(CacheKey::settingKey), before);
        QCOMPARE(s->segmentList().size(), 1);
        QCOMPARE(m_dao->selectCount(text, home.id), 4);
        // The same text in another farm is that farm's own.
        QCOMPARE(s->addSegmentWithAddresses(north, text, QString()), std::nullopt);

        s->delNetworkSegment(QString(), text); // empty id: the current farm
        QVERIFY(s->segmentList().isEmpty());
        // Deleting in one farm removes only that farm's addresses for the text; north still has 4.
        QCOMPARE(m_dao->selectCount(text, home.id), 0);
        QCOMPARE(m_dao->selectCount(text, north.id), 4);
        QVERIFY(logText().contains(QStringLiteral("] 指定删除网段 127.0.0.1-4\n")));
        QCOMPARE(restart()->segmentList().size(), 0);
    }

    void enablingSegments() {
        PlaceService *s = m_service.get();
        const Place home = s->currentPlace().value();
        const Place empty = farm(QStringLiteral("e1"), QStringLiteral("Empty"));
        s->doAddPlace(empty);
        const QString before = stored(CacheKey::settingKey);
        // The log is removed so the absence check covers only the two enableSegment calls below.
        QFile::remove(QStringLiteral("log_file1.txt"));
        s->enableSegment(empty.id, QStringLiteral("127.0.0.1"), true);  // farm without a segment list
        s->enableSegment(QString(), QStringLiteral("127.0.0.1"), true); // no such segment in the current farm
        QCOMPARE(stored(CacheKey::settingKey), before);
        // Neither call wrote the settings, which the service would have logged.
        QVERIFY(!logText().contains(QStringLiteral("设定AppSetting的值")));

        // Plain addNetworkSegment adds segments to the settings without addresses.
        s->addNetworkSegment(home, QStringLiteral("127.0.0.1"), QString());
        s->addNetworkSegment(home, QStringLiteral("127.0.0.2"), QString());
        s->enableSegment(QString(), QStringLiteral("127.0.0.1"), false);
        QCOMPARE(s->currentEnableSegment(), QStringList{QStringLiteral("127.0.0.2")});
        QCOMPARE(restart()->currentEnableSegment(), QStringList{QStringLiteral("127.0.0.2")});
    }

    void addingASegmentThatCannotBeStored_data() {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("messageKey");
        // An empty text gets the required-field key; each later row gets the format key.
        QTest::newRow("empty") << ""
                               << "该字段为必填项";
        QTest::newRow("not a segment form") << "127.0.0"
                                            << "网段不合法请检查格式";
        // A trailing space is not trimmed; the text is refused instead.
        QTest::newRow("trailing blank") << "127.0.0.1 "
                                        << "网段不合法请检查格式";
        // A range whose start is above its end, 9 to 3 in the third part, is refused.
        QTest::newRow("reversed type-4 range") << "127.0.9-3.1"
                                               << "网段不合法请检查格式";
        // It used to be added with no address at all.
        QTest::newRow("reversed type-2 range") << "127.0.0.9-3"
                                               << "网段不合法请检查格式";
    }
    void addingASegmentThatCannotBeStored() {
        QFETCH(QString, segment);
        QFETCH(QString, messageKey);
        PlaceService *s = m_service.get();
        const QString before = stored(CacheKey::settingKey);
        // Each refusal returns its message key, changes no stored settings and adds no address.
        QCOMPARE(s->addSegmentWithAddresses(s->currentPlace().value(), segment, QString()),
                 std::optional<QString>(messageKey));
        QVERIFY(s->segmentList().isEmpty());
        QCOMPARE(stored(CacheKey::settingKey), before);
        QCOMPARE(addressCount(s->currentPlaceId()), 0);
    }

    void poolPasswordsAreSealedAtRestAndMaskedInTheLog() {
        PlaceService *s = m_service.get();
        const QString secret = QStringLiteral("s3cret-pass");
        s->pools().addPool(pool(QStringLiteral("p1"), secret));
        s->pools().addPool(pool(QStringLiteral("p2"), QStringLiteral("other")));
        PoolModel edited = pool(QStringLiteral("p2"), QStringLiteral("changed"));
        edited.name = QStringLiteral("backup");
        s->pools().editPool(edited);

        // Neither password appears anywhere in the raw stored list.
        const QString raw = stored(CacheKey::poolSettingKey);
        QVERIFY(!raw.contains(secret) && !raw.contains(QStringLiteral("changed")));
        const QJsonArray array = storedArray(CacheKey::poolSettingKey);
        QCOMPARE(array.size(), 2);
        // The first entry's password is stored in the form SecretBox::isSealed recognises.
        QVERIFY(SecretBox::isSealed(array[0].toObject().value("password").toString()));
        // The edited entry stores every member, including pool2 and pool3, which have no value.
        for (const char *member : {"id", "name", "worker", "pool1", "pool2", "pool3", "password"})
            QVERIFY2(array[1].toObject().contains(QLatin1String(member)), member);

        // After a restart the sealed password reads back as the plain text, and the edited profile
        // matches in every field, including the new name.
        PlaceService *again = restart();
        QCOMPARE(again->pools().poolList().size(), 2);
        QCOMPARE(again->pools().poolList()[0].password, std::optional<QString>(secret));
        QCOMPARE(again->pools().poolList()[1], edited);
        const QString log = logText();
        // The pool data is logged, but neither password appears in the log or in the profile's
        // toString text.
        QVERIFY(log.contains(QStringLiteral("] 矿池配置数据: [")));
        QVERIFY(!log.contains(secret) && !log.contains(QStringLiteral("changed")));
        QVERIFY(!again->pools().poolList()[0].toString().contains(secret));

        // Deleting after a restart also removes the entry from the store, leaving 1.
        again->pools().delPool(again->pools().poolList()[0]);
        QCOMPARE(storedArray(CacheKey::poolSettingKey).size(), 1);
    }

    void plainPasswordOfOlderDataIsReadUnchanged() {
        // This list is written straight to the store without the service, so the restarted service
        // reads exactly what toJson gives.
        QJsonArray array{pool(QStringLiteral("p1"), QStringLiteral("legacy")).toJson()};
        HiCache::getInstance()->setString(CacheKey::poolSettingKey,
                                          QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
        QCOMPARE(restart()->pools().poolList().first().password, std::optional<QString>(QStringLiteral("legacy")));
    }

    void triggers() {
        PlaceService *s = m_service.get();
        const QString home = s->currentPlaceId();
        s->triggers().addTrigger(trigger(QStringLiteral("t1"), home));
        s->triggers().addTrigger(trigger(QStringLiteral("t2"), home, false));
        // t3 belongs to another farm, so current-farm lists count only t1 and t2, and only t1 is
        // enabled.
        s->triggers().addTrigger(trigger(QStringLiteral("t3"), QStringLiteral("elsewhere")));
        QCOMPARE(s->triggers().currPlaceTriggerList().size(), 2);
        QCOMPARE(s->triggers().currPlaceEnableTriggerList().size(), 1);
        s->triggers().enableTrigger(QStringLiteral("t2"), true);
        // Delete is given a newly built model with the same id, which is enough to remove t1.
        s->triggers().delTrigger(trigger(QStringLiteral("t1"), home));
        PlaceService *again = restart();
        // After the restart only t2 is enabled for home; t2 and t3 remain overall.
        QCOMPARE(again->triggers().currPlaceEnableTriggerList().size(), 1);
        QCOMPARE(again->triggers().currPlaceEnableTriggerList().first().id,
                 std::optional<QString>(QStringLiteral("t2")));
        QCOMPARE(again->triggers().triggerList().size(), 2);
        QVERIFY(logText().contains(QStringLiteral("] 触发器配置数据: [{")));
    }

    void schedulesKeepRecordsAndJobsInStep() {
        PlaceService *s = m_service.get();
        FakeJobRunner runner;
        runner.followSchedules(s->schedules());
        const QString home = s->currentPlaceId();
        s->schedules().addSchedule(schedule(QStringLiteral("s1"), home));
        ScheduleModel broken = schedule(QStringLiteral("s2"), home);
        broken.scheduleCode = QStringLiteral("bad");
        s->schedules().addSchedule(broken); // stored even though its job cannot start
        // Disabling s1 does not stop its job: started still lists s1 afterwards.
        s->schedules().enableSchedule(QStringLiteral("s1"), false);
        QCOMPARE(runner.started, QStringList{QStringLiteral("s1")});
        // The job that could not start is logged as an add failure, yet both records are stored.
        QVERIFY(logText().contains(QStringLiteral("[PlaceService] - addSchedule - 添加调度器失败: ")));
        QCOMPARE(storedArray(CacheKey::scheduleSettingKey).size(), 2);

        s->schedules().delSchedule(QStringLiteral("s2")); // no job runs for it: logged, record removed all the same
        QVERIFY(logText().contains(QStringLiteral("[PlaceService] - delSchedule - 删除调度器失败: ")));
        QCOMPARE(s->schedules().scheduleList().size(), 1);

        // A new start runs the job of every stored schedule, enabled or not.
        FakeJobRunner atStart;
        PlaceService *again = restart();
        // Following after the restart starts only s1, the one stored record, even though it is
        // disabled.
        atStart.followSchedules(again->schedules());
        QCOMPARE(atStart.started, QStringList{QStringLiteral("s1")});
        QCOMPARE(again->schedules().currPlaceScheduleList().first().enable, std::optional<bool>(false));
        QCOMPARE(again->schedules().scheduleList().first().repeat, (std::optional<QStringList>(QStringList{"1", "5"})));
        again->schedules().delSchedule(
            *again->schedules().scheduleList().first().id); // the record's own id, gone once it is removed
        QCOMPARE(atStart.stopped, QStringList{QStringLiteral("s1")});
        QVERIFY(storedArray(CacheKey::scheduleSettingKey).isEmpty());
    }

    // One follower runs the jobs: a second one that starts following takes them over, or every run would go twice.
    void aSecondFollowerTakesTheJobsOver() {
        PlaceService *s = m_service.get();
        s->schedules().addSchedule(schedule(QStringLiteral("s1"), s->currentPlaceId()));
        FakeJobRunner first, second;
        first.followSchedules(s->schedules());
        // The second follower takes over: the first is told to stop all its jobs, and the store
        // now reports the second.
        second.followSchedules(s->schedules());
        QVERIFY(first.allStopped);
        QCOMPARE(s->schedules().jobFollower(), &second);
        QCOMPARE(second.started, QStringList{QStringLiteral("s1")});
        // Deleting afterwards stops the job on the second follower only.
        s->schedules().delSchedule(QStringLiteral("s1"));
        QCOMPARE(second.stopped, QStringList{QStringLiteral("s1")});
        QVERIFY(first.stopped.isEmpty());
    }

    // The value a scan or batch is given: what was set, within range, and the same after a new start.
    void scanSettingsValueIsWhatWasSet() {
        PlaceService *s = m_service.get();
        QSignalSpy changed(&s->scan(), &ScanSettingsStore::scanSettingsChanged);
        // 5000 is above the range and becomes maximumThreadCount; in-flight 0 becomes 1; each of
        // the three calls sends one change signal.
        s->scan().changeAutoScanThreadCount(5000);
        s->scan().changeInFlightAddresses(0);
        s->scan().changeThreadDelay(2.0);
        const ScanSettings expected{ScanSettingsStore::maximumThreadCount, 1, 2.0};
        QCOMPARE(s->scan().scanSettings(), expected);
        QCOMPARE(changed.count(), 3);
        // The range-limited values are the ones stored, so they come back the same after a
        // restart.
        QCOMPARE(restart()->scan().scanSettings(), expected);
    }

    void scanSettingsPersist() {
        PlaceService *s = m_service.get();
        s->scan().changeAutoScan(20);
        s->scan().changeAutoScanThreadCount(50);
        s->scan().changeThreadDelay(1.0);
        s->scan().updateScanLoop(true);
        QCOMPARE(m_service->scan().scanSettings().threadCount, 50);
        // The delay is stored as text with one decimal, "1.0".
        QCOMPARE(stored(CacheKey::threadDelayIntervalKey), QStringLiteral("1.0"));
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("] 默认扫描线程数修改为:50\n")));
        QVERIFY(log.contains(QStringLiteral("] 默认扫描线程延迟数修改为:1.0\n")));
        PlaceService *again = restart();
        QCOMPARE(again->scan().autoScanSelectedValue(), 20);
        QCOMPARE(again->scan().threadCountSelectedValue(), 50);
        // m_service is the restarted service, so this reads the stored worker count.
        QCOMPARE(m_service->scan().scanSettings().threadCount, 50);
        QCOMPARE(again->scan().threadDelay(), 1.0);
        QCOMPARE(again->scan().enableScanLoop(), true);
    }

    void scheduleExpression_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QString>("expected");
        QTest::newRow("monday and friday") << 7 << 5 << QStringList{"1", "5"} << "5 7 * * 1,5";
        // Days come out sorted, 2 before 7; seven days and no day both give "*".
        QTest::newRow("picked out of order") << 23 << 0 << QStringList{"7", "2"} << "0 23 * * 2,7";
        QTest::newRow("all seven days") << 0 << 30 << QStringList{"1", "2", "3", "4", "5", "6", "7"} << "30 0 * * *";
        QTest::newRow("no day") << 12 << 9 << QStringList{} << "9 12 * * *";
    }
    // Hand-edited scan settings out of range are read within range, each with a log line; the file is not changed.
    void scanSettingsOutOfRangeAreClamped_data() {
        QTest::addColumn<qint64>("workers");
        QTest::addColumn<int>("expected");
        // 0 and -5 become 1; one million becomes maximumThreadCount.
        QTest::newRow("zero") << qint64(0) << 1;
        QTest::newRow("negative") << qint64(-5) << 1;
        QTest::newRow("absurd") << qint64(1000000) << ScanSettingsStore::maximumThreadCount;
    }
    void scanSettingsOutOfRangeAreClamped() {
        QFETCH(qint64, workers);
        QFETCH(int, expected);
        HiCache::getInstance()->setInt(CacheKey::threadCountIntervalKey, workers);
        // An interval of 0 is read as 1, and a delay of -1 as the default 0.2.
        HiCache::getInstance()->setInt(CacheKey::autoScanIntervalKey, 0);
        HiCache::getInstance()->setString(CacheKey::threadDelayIntervalKey, QStringLiteral("-1"));
        restart();
        QCOMPARE(m_service->scan().scanSettings().threadCount, expected);
        QCOMPARE(m_service->scan().threadCountSelectedValue(), expected);
        QCOMPARE(m_service->scan().autoScanSelectedValue(), 1);
        QCOMPARE(m_service->scan().threadDelay(), 0.2);
        // The log names the invalid value and the one used instead, while the stored value is left
        // as it was.
        QVERIFY(logText().contains(QStringLiteral("线程个数无效: %1, 使用 %2").arg(workers).arg(expected)));
        QCOMPARE(HiCache::getInstance()->getInt(CacheKey::threadCountIntervalKey), std::optional<qint64>(workers));
    }

    // With a settings folder that cannot be written, every change fails, and neither the configuration in memory
    // nor the stored addresses move: what the program shows is what the file holds.
    void changesThatCannotBeWrittenAreNotKept_data() {
        QTest::addColumn<int>("change");
        const char *names[] = {"add farm",       "use farm",    "delete farm", "add segment",
                               "enable segment", "del segment", "add trigger", "add pool",
                               "worker count",   "scan loop",   "add schedule"};
        // The row number is the case number in attempt's switch, so the names must stay in the
        // same order as the cases.
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void changesThatCannotBeWrittenAreNotKept() {
        QFETCH(int, change);
        PlaceService *s = m_service.get();
        const Place current = *s->currentPlace();
        // A second farm and a 4-address segment are set up while the store can still be written,
        // so that using, enabling and deleting have real targets.
        s->doAddPlace(farm(QStringLiteral("other"), QStringLiteral("Other")));
        QCOMPARE(s->addSegmentWithAddresses(current, QStringLiteral("10.9.9.1-4"), QString()), std::nullopt);
        // The settings, the address count and the worker count are captured before writes start to
        // fail.
        const AppSettingModel before = s->appSetting();
        const int addresses = addressCount(current.id);
        const int threads = m_service->scan().scanSettings().threadCount;

        // The store's folder becomes a file: every write of the settings file fails, also for root.
        const QString file = HiCache::getInstance()->fileName();
        const QString folder = QFileInfo(file).absolutePath();
        // The folder is moved aside and a plain file takes its name, so nothing can be written
        // inside it.
        QVERIFY(QDir().rename(folder, folder + QStringLiteral(".away")));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto attempt = [&] {
            switch (change) {
            case 0:
                s->doAddPlace(farm(QStringLiteral("new"), QStringLiteral("New")));
                break;
            case 1:
                s->changeCurrentPlace(QStringLiteral("other"));
                break;
            case 2:
                s->doDelPlace(current);
                break;
            case 3:
                s->addSegmentWithAddresses(current, QStringLiteral("10.9.8.1-9"), QString());
                break;
            case 4:
                s->enableSegment(QString(), QStringLiteral("10.9.9.1-4"), false);
                break;
            case 5:
                s->delNetworkSegment(QString(), QStringLiteral("10.9.9.1-4"));
                break;
            case 6:
                s->triggers().addTrigger(trigger(QStringLiteral("t9"), current.id));
                break;
            case 7:
                s->pools().addPool(pool(QStringLiteral("p9"), QStringLiteral("secret")));
                break;
            case 8:
                s->scan().changeAutoScanThreadCount(threads + 5);
                break;
            case 9:
                s->scan().updateScanLoop(!s->scan().enableScanLoop());
                break;
            case 10:
                s->schedules().addSchedule(schedule(QStringLiteral("s9"), current.id));
                break;
            }
        };
        // Every change must throw SettingsWriteError instead of carrying on.
        QVERIFY_THROWS_EXCEPTION(SettingsWriteError, attempt());
        // The blocker is removed and the folder moved back before the checks, so the restart below
        // can read the store.
        QFile::remove(folder);
        QVERIFY(QDir().rename(folder + QStringLiteral(".away"), folder));

        QCOMPARE(s->appSetting(), before);
        QVERIFY(s->triggers().triggerList().isEmpty() && s->pools().poolList().isEmpty() &&
                s->schedules().scheduleList().isEmpty());
        QCOMPARE(m_service->scan().scanSettings().threadCount, threads);
        // The database is unchanged too: no 9 addresses added for a new segment, and none removed
        // for a delete.
        QCOMPARE(addressCount(current.id), addresses);
        // A new start reads the same configuration.
        restart();
        QCOMPARE(m_service->appSetting(), before);
        QCOMPARE(addressCount(current.id), addresses);
    }

    // A change made while another process changed the store keeps both: what is changed is what is stored now,
    // whichever key the two changes share.
    void changesKeepWhatAnotherProcessStored_data() {
        QTest::addColumn<int>("change");
        const char *names[] = {"enable segment", "add farm", "add pool", "add trigger", "add schedule"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void changesKeepWhatAnotherProcessStored() {
        QFETCH(int, change);
        PlaceService *s = m_service.get();
        const Place home = *s->currentPlace();
        // The segment is added before the other process writes, so its copy of the file already
        // holds it.
        s->addNetworkSegment(home, QStringLiteral("127.0.1.1"), QString());
        addTheirsAsAnotherProcess();
        QSignalSpy places(s, &PlaceService::placesChanged);
        switch (change) {
        case 0:
            s->enableSegment(QString(), QStringLiteral("127.0.1.1"), false);
            break;
        case 1:
            s->doAddPlace(farm(QStringLiteral("mine"), QStringLiteral("Mine")));
            break;
        case 2:
            s->pools().addPool(pool(QStringLiteral("p-mine"), QStringLiteral("secret")));
            break;
        case 3:
            s->triggers().addTrigger(trigger(QStringLiteral("t-mine"), home.id));
            break;
        case 4:
            s->schedules().addSchedule(schedule(QStringLiteral("s-mine"), home.id));
            break;
        }
        QVERIFY(places.count() >= 1); // the other farm is announced
        for (int start = 0; start < 2; ++start) {
            PlaceService *view = start == 0 ? s : restart();
            // There are two farms, home and elsewhere, or three when this process also added mine.
            QCOMPARE(view->placeList().size(), change == 1 ? 3 : 2);
            QCOMPARE(view->getSegmentListByPlaceId(QStringLiteral("elsewhere")).size(), 1);
            QCOMPARE(view->segmentList().size(), 1);
            // The segment is disabled only in the enable case, and in every case it survives the
            // other process's write.
            QCOMPARE(view->segmentList().first().enable, std::optional<bool>(change != 0));
            QCOMPARE(view->pools().poolList().size(), change == 2 ? 2 : 1);
            // The other process's pool stays first; this process's pool follows it.
            QCOMPARE(view->pools().poolList().first().name, std::optional<QString>(QStringLiteral("theirs")));
            QCOMPARE(view->triggers().triggerList().size(), change == 3 ? 2 : 1);
            QCOMPARE(view->schedules().scheduleList().size(), change == 4 ? 2 : 1);
        }
    }

    // Reading the store again announces what another process changed, and only that; the schedules' jobs follow.
    void reloadAnnouncesWhatAnotherProcessChanged() {
        PlaceService *s = m_service.get();
        FakeJobRunner runner;
        runner.followSchedules(s->schedules());
        // s-mine's job has started before any other process writes.
        s->schedules().addSchedule(schedule(QStringLiteral("s-mine"), s->currentPlaceId()));
        QSignalSpy places(s, &PlaceService::placesChanged);
        QSignalSpy segments(s, &PlaceService::segmentsChanged);
        QSignalSpy pools(&s->pools(), &PoolStore::poolListChanged);
        QSignalSpy schedules(&s->schedules(), &ScheduleStore::scheduleListChanged);
        QSignalSpy loop(&s->scan(), &ScanSettingsStore::enableScanLoopChanged);
        QSignalSpy scan(&s->scan(), &ScanSettingsStore::scanSettingsChanged);
        s->reloadFromStore(); // nothing changed
        QCOMPARE(places.count() + segments.count() + pools.count() + schedules.count() + loop.count() + scan.count(),
                 0);

        addTheirsAsAnotherProcess();
        // The second write sets the worker count to 8 and turns the loop on, so each watched
        // signal has one cause.
        writeAsAnotherProcess([](QSettings &store) {
            store.setValue(QLatin1String(CacheKey::threadCountIntervalKey), 8);
            store.setValue(QLatin1String(CacheKey::enableLoopKey), true);
        });
        s->reloadFromStore();
        // One reload announces every change once, even though the store was written twice.
        QCOMPARE(places.count(), 1);
        QCOMPARE(segments.count(), 1);
        QCOMPARE(pools.count(), 1);
        QCOMPARE(schedules.count(), 1);
        QCOMPARE(loop.count(), 1);
        QCOMPARE(loop.first().first().toBool(), true);
        QCOMPARE(scan.count(), 1);
        QCOMPARE(m_service->scan().scanSettings().threadCount, 8);
        QCOMPARE(s->getSegmentListByPlaceId(QStringLiteral("elsewhere")).first().segment,
                 QStringLiteral("127.0.9.1-2"));
        // Reloading started the other process's schedule after this process's own.
        QCOMPARE(runner.started, (QStringList{QStringLiteral("s-mine"), QStringLiteral("s-other")}));

        // Another process deletes a schedule: its job here stops.
        writeAsAnotherProcess([](QSettings &store) { store.remove(QLatin1String(CacheKey::scheduleSettingKey)); });
        // With the key removed, the list is empty and both jobs stop.
        s->reloadFromStore();
        QVERIFY(s->schedules().scheduleList().isEmpty());
        QCOMPARE(runner.stopped, (QStringList{QStringLiteral("s-mine"), QStringLiteral("s-other")}));
    }

    void scheduleExpression() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QStringList, days);
        QFETCH(QString, expected);
        // The static builder is checked alone, without a service or a store.
        QCOMPARE(ScheduleModel::buildScheduleCode(hour, minute, days), expected);
    }

    void unreadableStoredListStopsStartUp() {
        // The trigger list is cut off in the middle of an object, so it is not valid JSON.
        HiCache::getInstance()->setString(CacheKey::triggerSettingKey, QStringLiteral("[{\"id\":"));
        // Start-up stops with SettingsFormatError and leaves the unreadable text in the store as
        // it was.
        QVERIFY_THROWS_EXCEPTION(SettingsFormatError, restart());
        QCOMPARE(stored(CacheKey::triggerSettingKey), QStringLiteral("[{\"id\":"));
    }
};

RIGWELL_TEST_MAIN(TestPlaceService)
#include "test_place_service.moc"
