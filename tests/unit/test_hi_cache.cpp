/*
 * Checks HiCache, a per-user INI settings store, and the JSON settings document that HiConstant
 * keeps under one of its keys. Before each test the log file and the whole store are cleared, so
 * each test begins like a first program start. storedOnDisk opens the same file through a separate
 * QSettings and shows what was written, not what the cache holds in memory. The tests cover round
 * trips of text and typed values, errors on reads of the wrong kind, the default farm on first
 * start and its reuse on later starts, unreadable documents left untouched, and the JSON encoding.
 */
#include "app/hi_cache.h"
#include "app/hi_cache_keys.h"
#include "app/hi_constant.h"
#include "test_env.h"

#include <QFile>
#include <QJsonDocument>
#include <QUuid>

namespace {

QString logText() {
    QFile file(QStringLiteral("log_file1.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void clearStore() {
    QFile::remove(QStringLiteral("log_file1.txt"));
    // Same organization, application name, INI format and user scope as the store under test, so
    // clearing this one empties that one.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Rigwell"), QStringLiteral("rigwell"));
    store.clear();
    // sync writes the cleared state to disk before the test runs.
    store.sync();
}

// What a second program start would read from disk.
QVariant storedOnDisk(const QString &key) {
    QSettings fresh(HiCache::getInstance()->fileName(), QSettings::IniFormat);
    return fresh.value(key);
}

} // namespace

class TestHiCache : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function.
    void init() { clearStore(); }

    void storeIsPerUserIniFile() {
        // preInit returns the cache, and writing one value makes the file exist.
        HiCache::preInit()->setString(QStringLiteral("probe"), QStringLiteral("x"));
        QCOMPARE(HiCache::getInstance()->fileName(),
                 QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Rigwell/rigwell.ini"));
        QVERIFY(QFile::exists(HiCache::getInstance()->fileName()));
    }

    void textRoundTrips_data() {
        QTest::addColumn<QString>("text");
        // Commas, quotes, a leading @ and line breaks are texts that INI encoding can change; each
        // must come back unchanged from the cache and from disk.
        QTest::newRow("json with commas and chinese")
            << QStringLiteral("{\"placeList\":[{\"id\":\"a\",\"placeName\":\"场地, 一\"}],\"x\":\"@y = \\\"z\\\"\"}");
        QTest::newRow("empty") << QString();
        QTest::newRow("leading at sign") << QStringLiteral("@Invalid()");
        QTest::newRow("line break") << QStringLiteral("a\nb;c");
    }
    void textRoundTrips() {
        QFETCH(QString, text);
        HiCache *cache = HiCache::getInstance();
        cache->setString(QStringLiteral("k"), text);
        QCOMPARE(cache->getString(QStringLiteral("k")), std::optional<QString>(text));
        QCOMPARE(storedOnDisk(QStringLiteral("k")).toString(), text);
    }

    void typedValuesRoundTripAndRemove() {
        HiCache *cache = HiCache::getInstance();
        QCOMPARE(cache->getInt(CacheKey::autoScanIntervalKey), std::nullopt);
        // A value beyond the 32-bit range checks that getInt keeps all 64 bits.
        cache->setInt(CacheKey::autoScanIntervalKey, 5000000000LL);
        QCOMPARE(cache->getInt(CacheKey::autoScanIntervalKey), std::optional<qint64>(5000000000LL));
        cache->setBool(CacheKey::enableLoopKey, false);
        QCOMPARE(cache->getBool(CacheKey::enableLoopKey), std::optional<bool>(false));
        // Empty, one-item and comma-holding lists: the empty list must not come back as absent,
        // and a comma inside an item must not split it.
        for (const QStringList &list : {QStringList(), QStringList{"ip"}, QStringList{"ip", "a,b", "类型"}}) {
            cache->setStringList(CacheKey::columnOrderKey, list);
            QCOMPARE(cache->getStringList(CacheKey::columnOrderKey), std::optional<QStringList>(list));
        }
        cache->remove(CacheKey::enableLoopKey);
        QCOMPARE(cache->getBool(CacheKey::enableLoopKey), std::nullopt);
        // Removal reaches the file, not only the value in memory.
        QVERIFY(!storedOnDisk(CacheKey::enableLoopKey).isValid());
    }

    void valueOfAnotherKindIsATypeError() {
        HiCache *cache = HiCache::getInstance();
        cache->setString(CacheKey::tempUnitKey, QStringLiteral("Celsius"));
        // A stored value of another kind is not converted: reading it as an int, bool or string
        // throws std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cache->getInt(CacheKey::tempUnitKey));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cache->getBool(CacheKey::tempUnitKey));
        cache->setStringList(CacheKey::columnOrderKey, {"a", "b"});
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, cache->getString(CacheKey::columnOrderKey));
    }

    void firstStartWritesOneCurrentFarm() {
        // The store is empty, so this read creates the default document.
        const AppSettingModel document = HiConstant::readSettingConfig();
        QVERIFY(document.placeList);
        QCOMPARE(document.placeList->size(), 1);
        const Place farm = document.placeList->first();
        QCOMPARE(farm.placeName, QStringLiteral("My Farm"));
        QCOMPARE(farm.placeDesc, std::nullopt);
        QCOMPARE(document.currentPlace, std::optional<Place>(farm));
        QCOMPARE(document.usageModel, std::optional<int>(0));
        QVERIFY(document.networkSegmentMap && document.networkSegmentMap->isEmpty());
        QVERIFY(document.fieldList && document.fieldList->isEmpty());
        // The default farm keeps the dashes of its version-4 UUID.
        QCOMPARE(farm.id.size(), 36);
        QCOMPARE(QUuid::fromString(farm.id).version(), QUuid::Random);

        const QString stored = storedOnDisk(CacheKey::settingKey).toString();
        // The created document is written back to the store in exactly its JSON text.
        QCOMPARE(stored, document.toJsonText());
        QVERIFY(logText().contains(QStringLiteral("] 初始化AppSettingModel {")));
        // The log line carries the stored JSON text, followed by a newline.
        QVERIFY(logText().contains(QStringLiteral("] 设定AppSetting的值: ") + stored + QLatin1Char('\n')));
    }

    void secondStartKeepsTheFarmId() {
        // init has just cleared the store, so this first read creates the farm, and the second
        // read must find it.
        const QString firstId = HiConstant::readSettingConfig().currentPlace->id;
        QFile::remove(QStringLiteral("log_file1.txt"));
        const AppSettingModel again = HiConstant::readSettingConfig();
        QCOMPARE(again.currentPlace->id, firstId);
        QCOMPARE(again.placeList->first().id, firstId);
        QVERIFY(logText().contains(QStringLiteral("初始化AppSettingModel {")));
        // Nothing is written on a second start: with the log removed in between, the write line is
        // absent.
        QVERIFY(!logText().contains(QStringLiteral("设定AppSetting的值")));
    }

    // No copy of the document outlives a save: the next read is what the store holds, so a change another
    // process saved is never hidden behind an older copy.
    void aSavedDocumentIsWhatTheNextReadSees() {
        const AppSettingModel before = HiConstant::readSettingConfig();
        const QString farmId = before.currentPlace->id;
        AppSettingModel changed = before;
        changed.placeList->append(Place{QStringLiteral("b"), QStringLiteral("Second"), QStringLiteral("d")});
        // Both reads after the save see the added place, and the current farm stays the same.
        HiConstant::setSettingConfig(changed);
        QCOMPARE(HiConstant::readSettingConfig().placeList->size(), 2);
        QCOMPARE(HiConstant::readSettingConfig().currentPlace->id, farmId);
    }

    void unreadableDocumentStopsWithoutOverwriting_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("broken json") << QStringLiteral("{\"placeList\": [");
        QTest::newRow("not an object") << QStringLiteral("[1, 2]");
        QTest::newRow("empty text") << QString();
    }
    void unreadableDocumentStopsWithoutOverwriting() {
        QFETCH(QString, stored);
        HiCache::getInstance()->setString(CacheKey::settingKey, stored);
        try {
            // Each stored text cannot be read as a settings object, so reading throws
            // SettingsFormatError.
            HiConstant::readSettingConfig();
            QFAIL("an unreadable settings document must not load");
        } catch (const SettingsFormatError &e) {
            // The message quotes the settings key name and gives the store's file path.
            QVERIFY(e.message().contains(QStringLiteral("\"setting_key_\"")));
            QVERIFY(e.message().contains(HiCache::getInstance()->fileName()));
        }
        // The stored text stays exactly as it was, and no write is logged.
        QCOMPARE(storedOnDisk(CacheKey::settingKey).toString(), stored);
        QVERIFY(!logText().contains(QStringLiteral("设定AppSetting的值")));
    }

    void documentEncodingRules() {
        // Absent members are not written, except usageModel which is written as null.
        AppSettingModel empty;
        QCOMPARE(empty.toJsonText(), QStringLiteral("{\"usageModel\":null}"));

        // Single quotes keep the fixture readable; they become JSON double quotes.
        const QByteArray text = QByteArray("{'usageModel':1,'fieldList':[{'order':2,'fieldName':'ip'}],"
                                           "'placeList':[{'id':'p1','placeName':'A','placeDesc':null}],"
                                           "'currentPlace':{'id':'p1','placeName':'A','placeDesc':'north'},"
                                           "'networkSegment':{'p1':{'placeId':'p1','placeName':'A',"
                                           "'segmentList':[{'enable':true,'segment':'10.0.0.1','desc':''},"
                                           "{'segment':'10.0.0.2'}]},'p2':{'placeId':'p2','placeName':'B'}}}")
                                    .replace('\'', '"');
        // A placeDesc of null reads as absent, a segment without enable has none, and p2 without
        // segmentList keeps it absent.
        const AppSettingModel document = AppSettingModel::fromJson(QJsonDocument::fromJson(text).object());
        QCOMPARE(document.usageModel, std::optional<int>(1));
        QCOMPARE(document.placeList->first().placeDesc, std::nullopt);
        QCOMPARE(document.currentPlace->placeDesc, std::optional<QString>(QStringLiteral("north")));
        const QList<Segment> segments = *document.networkSegmentMap->value(QStringLiteral("p1")).segmentList;
        QCOMPARE(segments.size(), 2);
        QCOMPARE(segments[1].enable, std::nullopt);
        QCOMPARE(document.networkSegmentMap->value(QStringLiteral("p2")).segmentList, std::nullopt);
        // Absent fields are left out when written again, not written as null.
        QVERIFY(!document.networkSegmentMap->value(QStringLiteral("p2")).toJson().contains("segmentList"));
        QCOMPARE(document.fieldList->first().fieldName, std::optional<QString>(QStringLiteral("ip")));
        // Decoding the re-encoded document gives an equal document.
        QCOMPARE(AppSettingModel::fromJson(document.toJson()), document);
    }
};

RIGWELL_TEST_MAIN(TestHiCache)
#include "test_hi_cache.moc"
