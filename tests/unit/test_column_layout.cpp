/*
 * Exercises ColumnLayout, which keeps the grid's column order and per-column visibility in the
 * HiCache store under two keys and rebuilds both in load(). Each test starts from init(), which
 * clears those keys and the log file and selects English. load() therefore sees a first start
 * unless the test writes a stored value beforehand. load() merges a stored order with
 * HiConstant::initialColumnOrder() and parses the stored visibility JSON. onChangeCustomColumns
 * and reorderGridColumns change the layout, write the store and emit changed, and a second
 * ColumnLayout loaded afterwards plays the next program start.
 */
#include "app/hi_cache.h"
#include "app/hi_cache_keys.h"
#include "app/translation_library.h"
#include "controller/column_layout.h"
#include "test_env.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

// Lets the data table carry an optional target index, so the drop with no target can be a row.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

QString logText() {
    QFile file(QStringLiteral("log_file1.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Removing the log file gives each test an empty log, so any parse warning seen later came from
// that test alone.
void clearStore() {
    QFile::remove(QStringLiteral("log_file1.txt"));
    for (const char *key : {CacheKey::columnOrderKey, CacheKey::customColumnKey})
        HiCache::getInstance()->remove(key);
}

// What the next program start reads from disk.
QVariant storedOnDisk(const QString &key) {
    // A separate QSettings on the same INI file reads the value by key without going through
    // HiCache's getters.
    QSettings fresh(HiCache::getInstance()->fileName(), QSettings::IniFormat);
    return fresh.value(key);
}

QJsonObject storedVisibility() {
    // The optional from getString is dereferenced, so call this only after the visibility key has
    // been written.
    return QJsonDocument::fromJson(HiCache::getInstance()->getString(CacheKey::customColumnKey)->toUtf8()).object();
}

// The seven keys that no chip can hide. When all chips are off, every other key is hidden, id
// included.
const QStringList alwaysShown{"sequence", "ip", "ghsspd", "worker", "status", "cpu", "machineType"};

} // namespace

class TestColumnLayout : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test slot and each data row, so each one begins with an empty store and
    // English titles.
    void init() {
        clearStore();
        TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("en"));
    }

    void firstStartWritesTheDefaults() {
        ColumnLayout layout;
        layout.load();
        const QStringList expected{"id",    "sequence", "ip",     "elapsed", "ghsspd",    "ghsavg",     "temp",
                                   "tmax",  "tavg",     "worker", "pool",    "protocol",  "workmode",   "dna",
                                   "type",  "updateAt", "status", "fanr",    "fanstatus", "ps",         "ver",
                                   "mtmax", "bootby",   "mask",   "gateway", "cpu",       "machineType"};
        // Twenty-seven keys in all. The reorder and drop tests count on worker at index 9 and ip
        // at index 2 of this list.
        QCOMPARE(HiConstant::initialColumnOrder(), expected);
        QCOMPARE(layout.columnOrder(), expected);
        QCOMPARE(storedOnDisk(CacheKey::columnOrderKey).toStringList(), expected);

        // On a first start every column is shown except id.
        for (const QString &key : expected)
            QVERIFY2(layout.getColumnVisibility(key) == (key != QLatin1String("id")), qPrintable(key));
        const QJsonObject visibility =
            QJsonDocument::fromJson(storedOnDisk(CacheKey::customColumnKey).toString().toUtf8()).object();
        // The defaults are written as a JSON object of 20 members, each true.
        QCOMPARE(visibility.size(), 20);
        for (const QString &field : CustomColumnsModel::fieldNames())
            QCOMPARE(visibility.value(field), QJsonValue(true));
    }

    void storedOrderIsMerged_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("expected");
        const QStringList catalogue = HiConstant::initialColumnOrder();

        // The missing key is the last one, so appending it restores the catalogue.
        QStringList withoutMachineType = catalogue;
        withoutMachineType.removeAll(QStringLiteral("machineType"));
        QTest::newRow("missing last key goes to the end") << withoutMachineType << catalogue;

        QStringList ipFirst = catalogue;
        // move(2, 0) brings ip to the front while keys from index 3 on keep their places. So dna
        // stays at 13, and the merge must put it back there.
        ipFirst.move(2, 0);
        QStringList ipFirstWithoutDna = ipFirst;
        ipFirstWithoutDna.removeAll(QStringLiteral("dna"));
        QCOMPARE(ipFirst.indexOf(QStringLiteral("dna")), 13);
        QTest::newRow("missing key at its catalogue position") << ipFirstWithoutDna << ipFirst;

        // Each missing key goes to its catalogue position in the list as it grows.
        QStringList shortMerged{"id",     "sequence", "worker", "elapsed", "ghsspd",
                                "ghsavg", "temp",     "tmax",   "tavg",    "ip"};
        // Traced from {worker, ip}: id goes in at 0 and sequence at 1, and ip and worker are kept.
        // elapsed goes in at 3, then ghsspd, ghsavg, temp, tmax and tavg at 4 to 8, which pushes
        // ip to 9. Every later key lands at its own index, so the rest equals the catalogue from
        // 10 on.
        shortMerged += catalogue.mid(10);
        QTest::newRow("short list") << QStringList{"worker", "ip"} << shortMerged;

        QStringList withUnknown = catalogue;
        // An unknown stored key is neither dropped nor moved, so the merged list here has 28
        // entries.
        withUnknown.insert(1, QStringLiteral("hashrateOld"));
        QTest::newRow("unknown key stays in place") << withUnknown << withUnknown;
    }
    void storedOrderIsMerged() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        // The stored order must be written before load(), which is where it is read.
        HiCache::getInstance()->setStringList(CacheKey::columnOrderKey, stored);
        ColumnLayout layout;
        layout.load();
        QCOMPARE(layout.columnOrder(), expected);
        // The repair is not written back until the next reorder.
        QCOMPARE(storedOnDisk(CacheKey::columnOrderKey).toStringList(), stored);
    }

    void chipOffHidesAtOnceAndAfterARestart() {
        ColumnLayout layout;
        layout.load();
        // The spy is attached after load(), so only the chip change is counted.
        QSignalSpy changed(&layout, &ColumnLayout::changed);
        CustomColumnsModel model = layout.customColumns();
        // setField returns true for a known field name; an unknown name gives false, as checked
        // further down.
        QVERIFY(model.setField(QStringLiteral("columnDna"), false));
        layout.onChangeCustomColumns(model);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!layout.getColumnVisibility(QStringLiteral("dna")));
        QCOMPARE(storedVisibility().value(QStringLiteral("columnDna")), QJsonValue(false));

        // A new layout loaded from the same store plays the next start: dna stays hidden and other
        // columns keep the default.
        ColumnLayout restarted;
        restarted.load();
        QVERIFY(!restarted.getColumnVisibility(QStringLiteral("dna")));
        QVERIFY(restarted.getColumnVisibility(QStringLiteral("pool")));
    }

    void eachChipHidesItsOwnColumn() {
        const QList<ColumnChip> &chips = HiConstant::customColumnChips();
        QCOMPARE(chips.size(), 19);
        QCOMPARE(chips.first().titleKey, QStringLiteral("一小时平均算力"));
        QCOMPARE(chips.last().field, QStringLiteral("columnGateway"));
        ColumnLayout layout;
        layout.load();
        QStringList hiddenByChips;
        for (const ColumnChip &chip : chips) {
            // A new default model each round has only this chip's field off, so earlier rounds'
            // choices are replaced.
            CustomColumnsModel model;
            QVERIFY2(model.setField(chip.field, false), qPrintable(chip.field));
            layout.onChangeCustomColumns(model);
            QStringList hidden;
            for (const QString &key : layout.columnOrder()) {
                // id is skipped because it is already hidden on load.
                if (!layout.getColumnVisibility(key) && key != QLatin1String("id"))
                    hidden.append(key);
            }
            QCOMPARE(hidden.size(), 1);
            hiddenByChips += hidden;
        }
        // Nineteen distinct columns for 19 chips shows that no two chips hide the same column.
        hiddenByChips.removeDuplicates();
        QCOMPARE(hiddenByChips.size(), 19);
    }

    void alwaysShownColumnsCannotBeHidden() {
        ColumnLayout layout;
        layout.load();
        CustomColumnsModel allOff;
        for (const QString &field : CustomColumnsModel::fieldNames())
            allOff.setField(field, false);
        // With every field off, exactly the alwaysShown keys stay visible; id is not among them
        // and stays hidden.
        layout.onChangeCustomColumns(allOff);
        for (const QString &key : layout.columnOrder())
            QVERIFY2(layout.getColumnVisibility(key) == alwaysShown.contains(key), qPrintable(key));
        // A key outside the catalogue reports itself visible.
        QVERIFY(layout.getColumnVisibility(QStringLiteral("hashrateOld")));
        QVERIFY(!CustomColumnsModel().setField(QStringLiteral("columnNope"), false));
    }

    void reorderMovesAndStoresTheWholeOrder() {
        ColumnLayout layout;
        layout.load();
        // Moving from 9 to 2 drops worker onto ip's place and pushes ip and the keys after it one
        // place along.
        const int from = int(layout.columnOrder().indexOf(QStringLiteral("worker")));
        const int to = int(layout.columnOrder().indexOf(QStringLiteral("ip")));
        QCOMPARE(from, 9);
        QVERIFY(layout.reorderGridColumns(from, to));
        QCOMPARE(layout.columnOrder().mid(0, 5), (QStringList{"id", "sequence", "worker", "ip", "elapsed"}));
        QCOMPARE(layout.columnOrder().size(), 27);
        // The whole 27-key order is stored, not only the moved key.
        QCOMPARE(storedOnDisk(CacheKey::columnOrderKey).toStringList(), layout.columnOrder());

        ColumnLayout restarted;
        restarted.load();
        QCOMPARE(restarted.columnOrder(), layout.columnOrder());
    }

    void dropWithoutAMoveStoresNothing_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<std::optional<int>>("to");
        // Each row is a drop that moves nothing: onto itself, with no target, at index 27 (one
        // past the last of 27 keys), or from -1.
        QTest::newRow("dropped where it started") << 9 << std::optional<int>(9);
        QTest::newRow("no target") << 9 << std::optional<int>();
        QTest::newRow("target past the end") << 9 << std::optional<int>(27);
        QTest::newRow("source before the start") << -1 << std::optional<int>(3);
    }
    void dropWithoutAMoveStoresNothing() {
        QFETCH(int, from);
        QFETCH(std::optional<int>, to);
        ColumnLayout layout;
        layout.load();
        // A marker in the store shows whether anything was written.
        const QStringList marker{"marker"};
        // The marker is written after load(), so load() never reads it; any write by
        // reorderGridColumns would replace it.
        HiCache::getInstance()->setStringList(CacheKey::columnOrderKey, marker);
        QSignalSpy changed(&layout, &ColumnLayout::changed);
        QVERIFY(!layout.reorderGridColumns(from, to));
        QCOMPARE(layout.columnOrder(), HiConstant::initialColumnOrder());
        QCOMPARE(HiCache::getInstance()->getStringList(CacheKey::columnOrderKey), std::optional(marker));
        QCOMPARE(changed.size(), 0);
    }

    void storedVisibilityIsReadLeniently_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<bool>("logged");
        // A member that is absent or null leaves its column shown and logs nothing.
        QTest::newRow("missing and null members are shown")
            << R"({"columnDna": false, "columnPool": null})" << QStringList{"dna"} << false;
        QTest::newRow("empty object") << "{}" << QStringList{} << false;
        // Text that is not JSON, or JSON that is not an object, shows every column and logs the
        // parse warning.
        QTest::newRow("not JSON") << "{columnDna: false" << QStringList{} << true;
        QTest::newRow("not an object") << "[false]" << QStringList{} << true;
        // Only boolean members count: the string and the number 0 leave their columns shown and
        // are logged, while columnPool false still hides pool.
        QTest::newRow("non-boolean member shown, the rest kept")
            << R"({"columnDna": "no", "columnPool": false, "columnVer": 0})" << QStringList{"pool"} << true;
    }
    void storedVisibilityIsReadLeniently() {
        QFETCH(QString, stored);
        QFETCH(QStringList, hidden);
        QFETCH(bool, logged);
        HiCache::getInstance()->setString(CacheKey::customColumnKey, stored);
        ColumnLayout layout;
        layout.load();
        QStringList actuallyHidden;
        for (const QString &key : layout.columnOrder()) {
            if (!layout.getColumnVisibility(key) && key != QLatin1String("id"))
                actuallyHidden.append(key);
        }
        QCOMPARE(actuallyHidden, hidden);
        QCOMPARE(logText().contains(QStringLiteral("解析自定义列设置出现异常")), logged);
        // The operator's text stays until a chip is changed.
        QCOMPARE(HiCache::getInstance()->getString(CacheKey::customColumnKey), std::optional(stored));

        // Changing any chip rewrites the whole object: all 20 members, with the new mask value and
        // dna as the lenient parse left it.
        CustomColumnsModel model = layout.customColumns();
        model.setField(QStringLiteral("columnMask"), false);
        layout.onChangeCustomColumns(model);
        const QJsonObject rewritten = storedVisibility();
        QCOMPARE(rewritten.size(), 20);
        QCOMPARE(rewritten.value(QStringLiteral("columnMask")), QJsonValue(false));
        QCOMPARE(rewritten.value(QStringLiteral("columnDna")), QJsonValue(!hidden.contains(QStringLiteral("dna"))));
    }

    void columnTitlesAndProperties_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("unitLabel");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("sortable");
        QTest::addColumn<double>("minWidth");
        // The unit label goes inside the parentheses of temperature titles. Rows for other columns
        // pass a label to show it stays out of their titles.
        QTest::newRow("temperature in Fahrenheit") << "en"
                                                   << "temp"
                                                   << " °F "
                                                   << "Temp( °F )" << true << 110.0;
        QTest::newRow("chip temperature zh") << "zh"
                                             << "mtmax"
                                             << " °C "
                                             << "最大芯片温度( °C )" << false << 160.0;
        QTest::newRow("board maximum") << "en"
                                       << "tmax"
                                       << " °C "
                                       << "TMax( °C )" << true << 180.0;
        QTest::newRow("real hash") << "en"
                                   << "ghsspd"
                                   << " °C "
                                   << "Real hash(T)" << true << 130.0;
        QTest::newRow("average hash zh") << "zh"
                                         << "ghsavg"
                                         << " °C "
                                         << "平均算力(T)" << true << 130.0;
        // id has the fixed title ID in either language.
        QTest::newRow("literal id") << "zh"
                                    << "id"
                                    << " °C "
                                    << "ID" << true << 50.0;
        QTest::newRow("dna not sortable") << "en"
                                          << "dna"
                                          << " °C "
                                          << "DNA" << false << 100.0;
        QTest::newRow("order") << "en"
                               << "sequence"
                               << " °C "
                               << "Order" << true << 30.0;
        QTest::newRow("machine type") << "en"
                                      << "machineType"
                                      << " °C "
                                      << "Machine Type" << true << 100.0;
        // A key outside the catalogue gets the title None, no sorting and a minimum width of 100.
        QTest::newRow("unknown key") << "en"
                                     << "hashrateOld"
                                     << " °C "
                                     << "None" << false << 100.0;
    }
    void columnTitlesAndProperties() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, unitLabel);
        QFETCH(QString, title);
        QFETCH(bool, sortable);
        QFETCH(double, minWidth);
        TranslationLibrary::instance()->setActiveLanguage(language);
        // load() is not called: titles and properties come from the key and the active language
        // alone.
        ColumnLayout layout;
        QCOMPARE(layout.getColumnName(key, unitLabel), title);
        // properties() is checked both as the model and as its JSON form with allowSorting and
        // minWidth members.
        QCOMPARE(layout.properties(key), (ColumnPropertiesModel{sortable, minWidth}));
        QCOMPARE(layout.properties(key).toJson(), (QJsonObject{{"allowSorting", sortable}, {"minWidth", minWidth}}));
    }
};

RIGWELL_TEST_MAIN(TestColumnLayout)
#include "test_column_layout.moc"
