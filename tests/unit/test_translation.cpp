/*
 * Checks the translation tables and the lookup behind Translate::text: the en and zh tables must
 * hold the same 225 keys, a lookup falls back along the path the data rows pin down, @-named
 * placeholders are filled from a map, and languageChanged fires only on a real change. Every
 * lookup test sets the active language on the shared TranslationLibrary instance itself, so the
 * tests do not depend on the language an earlier test left behind.
 */
#include "app/translation_library.h"
#include "test_env.h"

#include <QSignalSpy>

class TestTranslation : public QObject {
    Q_OBJECT
private slots:
    // Every en key is looked for in zh; since both tables hold 225 entries, that proves the key
    // sets are identical. Most zh entries map a key to itself, so counting the entries whose value
    // differs from the key (61) pins exactly how many zh texts override their key.
    void bothTablesHoldTheSameKeys() {
        const auto *en = TranslationLibrary::table(QStringLiteral("en"));
        const auto *zh = TranslationLibrary::table(QStringLiteral("zh"));
        QVERIFY(en && zh);
        QCOMPARE(en->size(), 225);
        QCOMPARE(zh->size(), 225);
        for (auto it = en->begin(); it != en->end(); ++it)
            QVERIFY2(zh->contains(it.key()), qPrintable(it.key()));
        int differing = 0;
        for (auto it = zh->begin(); it != zh->end(); ++it)
            differing += it.value() != it.key();
        QCOMPARE(differing, 61);
        // A region-qualified code gets no table of its own, so there is no prefix matching down to
        // en.
        QCOMPARE(TranslationLibrary::table(QStringLiteral("en_US")), nullptr);
    }

    // The rows check that text comes back byte for byte, including a leading blank, embedded line
    // breaks, a curly apostrophe and full-width punctuation, and they walk the fallback order row
    // by row.
    void lookupWithFallbacks_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en plain") << "en"
                                  << "确认删除"
                                  << "Confirm to delete?";
        QTest::newRow("zh differs from key") << "zh"
                                             << "确认删除"
                                             << "确认删除 ?";
        QTest::newRow("en machine type") << "en"
                                         << "蚂蚁矿机"
                                         << "Antminer";
        QTest::newRow("zh machine type") << "zh"
                                         << "蚂蚁矿机"
                                         << "蚂蚁矿机";
        QTest::newRow("en line break") << "en"
                                       << "删除场地后,对应的扫描网段也将会被删除"
                                       << "The IP segments associated with \nthe farm will also be deleted";
        QTest::newRow("zh line break") << "zh"
                                       << "删除场地后,对应的扫描网段也将会被删除"
                                       << "删除场地后,\n对应的扫描网段也将会被删除";
        QTest::newRow("leading blank kept") << "en"
                                            << "执行间隔时间"
                                            << " Thread Delay";
        QTest::newRow("en curly apostrophe") << "en"
                                             << "温度异常"
                                             << "Temperature abnormal, please check the device’s ambient temperature";
        QTest::newRow("zh full-width punctuation") << "zh"
                                                   << "确认修改吗"
                                                   << "确认修改吗？";
        QTest::newRow("key of our own screens en") << "en"
                                                   << "更改"
                                                   << "Change";
        QTest::newRow("key of our own screens zh") << "zh"
                                                   << "无IP Segment数据"
                                                   << "当前场地没有启用的网段";
        // de has no table, so a key missing there is resolved from the English table.
        QTest::newRow("own key falls back to English") << "de"
                                                       << "该机器记录已不存在"
                                                       << "This machine's record is gone (a scan has replaced the "
                                                          "table). Close this sheet and open the machine again.";
        // A key found in no table comes back unchanged.
        QTest::newRow("unknown key") << "en"
                                     << "完全未知的键"
                                     << "完全未知的键";
        QTest::newRow("language without table") << "de"
                                                << "确认删除"
                                                << "Confirm to delete?";
        // With an empty active language the key itself is returned, even though the English table
        // holds it.
        QTest::newRow("no active language") << ""
                                            << "确认删除"
                                            << "确认删除";
    }
    void lookupWithFallbacks() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        TranslationLibrary::instance()->setActiveLanguage(language);
        QCOMPARE(Translate::text(key), expected);
    }

    // Placeholders in a text are written as @name and are replaced from the map by name; the zh
    // rows show the number landing at a different place in the sentence than in en.
    void parameters_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("expected");
        QTest::newRow("days en") << "en"
                                 << "天" << QVariantMap{{"days", 2}} << "2 days";
        QTest::newRow("days zh") << "zh"
                                 << "天" << QVariantMap{{"days", 2}} << "2 天";
        QTest::newRow("successes en") << "en"
                                      << "操作成功" << QVariantMap{{"count", 3}} << "3 successful";
        QTest::newRow("successes zh") << "zh"
                                      << "操作成功" << QVariantMap{{"count", 3}} << "操作成功 3 条";
        // Two placeholders in one text are each replaced from their own map entry.
        QTest::newRow("two parameters") << "en"
                                        << "IP段与总计" << QVariantMap{{"ipSegment", "10.0.0.1-9"}, {"count", 9}}
                                        << "IP segment: [ 10.0.0.1-9 ] , count[ 9 ]";
        // A placeholder with no entry in the map is left in the text as written.
        QTest::newRow("missing parameter stays") << "en"
                                                 << "操作失败" << QVariantMap{} << "@count failed";
    }
    void parameters() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, expected);
        TranslationLibrary::instance()->setActiveLanguage(language);
        QCOMPARE(Translate::text(key, parameters), expected);
    }

    // Setting the same language twice must emit languageChanged only once, carrying the new code
    // as its first argument.
    void languageChangeIsAnnouncedOnce() {
        TranslationLibrary *library = TranslationLibrary::instance();
        // This starts from en so that the switch to zh is a real change, whatever language an
        // earlier test left active.
        library->setActiveLanguage(QStringLiteral("en"));
        QSignalSpy spy(library, &TranslationLibrary::languageChanged);
        library->setActiveLanguage(QStringLiteral("zh"));
        library->setActiveLanguage(QStringLiteral("zh"));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("zh"));
    }
};

RIGWELL_TEST_MAIN(TestTranslation)
#include "test_translation.moc"
