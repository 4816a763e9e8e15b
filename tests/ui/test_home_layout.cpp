#include "app/translation_library.h"
#include "db/machine_log_dao.h"
#include "farm_fixture.h"
#include "home/action_bar.h"
#include "home/data_pager.h"
#include "home/frozen_column_table_view.h"
#include "home/machine_grid_view.h"
#include "home/machine_table_model.h"
#include "home/pc_home_page.h"
#include "home/pc_search_widget.h"
#include "service/db_service.h"
#include "service/place_service.h"
#include "shell/desktop_pages.h"
#include "shell/main_page.h"
#include "shell/main_window.h"
#include "style/app_theme.h"
#include "test_env.h"
#include "ui_text.h"
#include "widgets/two_sided_row.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <cmath>

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const QColor &colour) {
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The contrast of what is drawn in `area` of `image`: its background (the colour at the area's corner) against the
// pixel that stands out most from it (the core of the text or of an outline).
double drawnContrast(const QImage &image, const QRect &area) {
    const QColor background = image.pixelColor(area.topLeft() + QPoint(2, 2));
    double best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = qMax(best, contrast(background, image.pixelColor(x, y)));
    return best;
}

// A text of ours left in English: a word of three or more Latin letters and no Chinese at all. The words here are
// fixed texts of the product that stay as they are in every language.
bool looksUntranslated(const QString &text) {
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    static const QStringList fixed{"Total", "RAW", "Format", "DNA", "STATIC", "DHCP", "Rigwell", "simfarm"};
    if (text.contains(chinese))
        return false;
    auto words = word.globalMatch(text);
    while (words.hasNext())
        if (!fixed.contains(words.next().captured()))
            return true;
    return false;
}

QRect rectIn(QWidget *widget, QWidget *ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

} // namespace

// The machine table page inside the real window, with machines whose values are long and alerted, as an operator
// sees it at the widths and in the themes and languages the product supports.
class TestHomeLayout : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window;

    PcHomePage *page() { return window->findChild<PcHomePage *>(); }
    MachineGridView *grid() { return page()->grid(); }

    void showAt(int width, int height = 800) {
        window->resize(width, height);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
    }

    void tickFirstRow(bool ticked) {
        MachineTableModel *model = grid()->model();
        model->setData(model->index(0, MachineTableModel::checkColumn), ticked ? Qt::Checked : Qt::Unchecked,
                       Qt::CheckStateRole);
        QTest::qWait(300); // the bar's slide
    }

private slots:
    void initTestCase() {
        QVERIFY(rigwell::test::startServices());
        const QString place = PlaceService::to()->currentPlaceId();
        QList<MachineLogModel> records;
        for (int i = 0; i < 30; ++i) {
            MachineLogModel r;
            r.placeId = place;
            r.ip = QStringLiteral("10.20.%1.%2").arg(i / 10).arg(100 + i);
            r.dna = QStringLiteral("0201%1c80363c0d767ab").arg(i, 4, 10, QLatin1Char('0'));
            r.execType = i % 3 == 0 ? QStringLiteral("2") : (i % 3 == 1 ? QStringLiteral("1") : QString());
            r.mask = QStringLiteral("255.255.255.0");
            r.gateway = QStringLiteral("10.20.0.1");
            r.bootby = QStringLiteral("0x04.00000000");
            r.pool1Url = QStringLiteral("stratum+tcp://btc-eu.pool.example.invalid:3333");
            r.pool1StratumActive = 1;
            r.worker = QStringLiteral("farmeast.rack%1x%2").arg(i).arg(i * 7);
            r.machineType = QStringLiteral("Tessel");
            r.elapsed = QStringLiteral("90061");
            r.ghsspd = QStringLiteral("104.16");
            records << r;
        }
        DbService::to()->machineDao->saveBatchMachineLog(records);
        window = std::make_unique<MainWindow>();
        installDesktopPages(*window);
        showAt(1400, 900);
        QVERIFY(page());
    }

    void cleanup() { TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("en")); }

    // Every text and tooltip of ours shows in Chinese when Chinese is chosen, in both layouts.
    void ownTextsFollowTheLanguage_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1400;
        QTest::newRow("narrow desktop") << 620;
        QTest::newRow("compact") << 500;
    }
    void ownTextsFollowTheLanguage() {
        QFETCH(int, width);
        TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("zh"));
        showAt(width);
        if (width > 600)
            tickFirstRow(true); // the action bar and its tooltips too
        QStringList english;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(window.get()))
                continue;
            QStringList texts{widget->toolTip(), widget->accessibleName()};
            if (auto *label = qobject_cast<QLabel *>(widget))
                texts << label->text();
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                texts << button->text();
            if (auto *field = qobject_cast<QLineEdit *>(widget))
                texts << field->placeholderText();
            for (const QString &text : texts)
                if (looksUntranslated(text))
                    english << QStringLiteral("%1: %2").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                            text);
        }
        if (width > 600) {
            QAbstractItemModel *model = grid()->model();
            for (int column = 1; column < model->columnCount(); ++column)
                if (looksUntranslated(model->headerData(column, Qt::Horizontal).toString()))
                    english << model->headerData(column, Qt::Horizontal).toString();
            tickFirstRow(false);
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("\n"))));
    }

    // Ticking the first row shows the action bar without moving the rows under the pointer.
    void actionBarKeepsTheRowsInPlace() {
        showAt(1400, 900);
        QTableView *table = grid()->tableView();
        const QPoint before = table->viewport()->mapTo(window.get(), QPoint(0, 0));
        tickFirstRow(true);
        QVERIFY(page()->actionBar()->isShown());
        QCOMPARE(table->viewport()->mapTo(window.get(), QPoint(0, 0)), before);
        tickFirstRow(false);
        QVERIFY(!page()->actionBar()->isShown());
        QCOMPARE(table->viewport()->mapTo(window.get(), QPoint(0, 0)), before);
    }

    // At the window's opening size the action buttons are read by their labels, in both languages: labels, not
    // icons with tooltips, and every one whole.
    void actionBarShowsLabelsAt1400_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("zh") << "zh";
    }
    void actionBarShowsLabelsAt1400() {
        QFETCH(QString, language);
        TranslationLibrary::instance()->setActiveLanguage(language);
        const QFont previous = QApplication::font();
        AppTheme::applyFont(*qApp); // the program's own font, as the labels are measured in it
        showAt(1400, 900);
        tickFirstRow(true);
        ActionBar *bar = page()->actionBar();
        QVERIFY(!bar->isCompact());
        QVERIFY(bar->overflowCodes().isEmpty());
        for (QPushButton *button : bar->findChildren<QPushButton *>(QStringLiteral("actionButton"))) {
            QVERIFY(button->isVisibleTo(bar));
            QCOMPARE(button->text(), tr_(button->property("labelKey").toString()));
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
            QVERIFY(rectIn(button, page()).right() < page()->width());
        }
        tickFirstRow(false);
        QApplication::setFont(previous);
    }

    // From the narrowest desktop window up: nothing overlaps or is cut, and every column can be scrolled to.
    void narrowWindowsKeepEverythingReachable_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const char *language : {"en", "zh"})
            for (int width : {601, 620, 650, 700, 1400})
                QTest::addRow("%s %d", language, width) << QString::fromLatin1(language) << width;
    }
    void narrowWindowsKeepEverythingReachable() {
        QFETCH(QString, language);
        QFETCH(int, width);
        TranslationLibrary::instance()->setActiveLanguage(language);
        showAt(width);
        tickFirstRow(true);
        PcHomePage *home = page();

        // Header, action bar and footer: their pieces lie inside the page and never on top of each other.
        QList<QWidget *> pieces{home->search()->field(), home->rescanButton(), home->farmLabel()};
        for (QPushButton *button : home->findChildren<QPushButton *>())
            if (button->isVisibleTo(home))
                pieces << button;
        pieces << home->pager();
        for (int i = 0; i < pieces.size(); ++i) {
            const QRect a = rectIn(pieces[i], home);
            QVERIFY2(home->rect().contains(a),
                     qPrintable(pieces[i]->objectName() + pieces[i]->metaObject()->className()));
            for (int j = i + 1; j < pieces.size(); ++j) {
                if (pieces[i] == pieces[j] || pieces[i]->isAncestorOf(pieces[j]) || pieces[j]->isAncestorOf(pieces[i]))
                    continue;
                QVERIFY2(
                    !a.intersects(rectIn(pieces[j], home)),
                    qPrintable(QStringLiteral("%1 overlaps %2")
                                   .arg(pieces[i]->metaObject()->className(), pieces[j]->metaObject()->className())));
            }
        }
        // The farm name reads in full, and every action is a button or an entry of the "more" menu.
        QVERIFY(home->farmLabel()->width() >= home->farmLabel()->sizeHint().width());
        ActionBar *bar = home->actionBar();
        for (QPushButton *button : bar->findChildren<QPushButton *>(QStringLiteral("actionButton")))
            if (button->isVisibleTo(bar))
                QVERIFY(button->width() >= button->sizeHint().width());
        QVERIFY(bar->overflowCodes().isEmpty() || !bar->findChild<QPushButton *>("moreActions")->isHidden());

        // The frozen columns leave room, and the last column scrolls fully into view beside them.
        auto *table = qobject_cast<FrozenColumnTableView *>(grid()->tableView());
        QVERIFY(table->frozenWidth() <= table->viewport()->width() * FrozenColumnTableView::maximumFrozenShare);
        if (width >= 1400)
            QCOMPARE(table->effectiveFrozenCount(), table->frozenColumnCount());
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        int last = table->model()->columnCount() - 1;
        while (table->isColumnHidden(last))
            --last;
        const QRect lastCell = table->visualRect(table->model()->index(0, last));
        QVERIFY(lastCell.left() >= table->frozenWidth());
        QVERIFY(lastCell.right() <= table->viewport()->width());
        table->horizontalScrollBar()->setValue(0);
        tickFirstRow(false);
    }

    // Text on the orange alert cell and in the header reads at 4.5:1 or better, and the empty select-all box is an
    // outline, not a filled square, in both themes.
    void alertCellAndHeaderContrast_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("light") << int(ThemeMode::Light);
        QTest::newRow("dark") << int(ThemeMode::Dark);
    }
    void alertCellAndHeaderContrast() {
        QFETCH(int, mode);
        ThemeManager::instance().setMode(ThemeMode(mode));
        showAt(1400, 900);
        QTableView *frozen = grid()->frozenView();
        MachineTableModel *model = grid()->model();
        const int ip = model->columnOf(QStringLiteral("ip"));
        QVERIFY(!frozen->isColumnHidden(ip));
        const QImage cells = frozen->viewport()->grab().toImage();
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = model->index(row, ip);
            QVERIFY(index.data(Qt::BackgroundRole).isValid()); // the first rows carry alerts
            const double ratio = drawnContrast(cells, frozen->visualRect(index).adjusted(1, 1, -1, -2));
            QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
        }
        QHeaderView *header = frozen->horizontalHeader();
        const QImage headerImage = header->grab().toImage();
        const QRect title(header->sectionViewportPosition(ip), 0, header->sectionSize(ip), header->height());
        const double headerRatio = drawnContrast(headerImage, title.adjusted(1, 1, -2, -2));
        QVERIFY2(headerRatio >= 4.5, qPrintable(QString::number(headerRatio)));

        // The unticked select-all box: its outline stands out from its inside.
        const QRect tick(header->sectionViewportPosition(0), 0, header->sectionSize(0), header->height());
        const QColor inside = headerImage.pixelColor(tick.center());
        double outline = 1.0;
        for (int x = tick.left() + 2; x < tick.center().x(); ++x)
            outline = qMax(outline, contrast(inside, headerImage.pixelColor(x, tick.center().y())));
        QVERIFY2(outline >= 3.0, qPrintable(QString::number(outline)));
        ThemeManager::instance().setMode(ThemeMode::Light);
    }
};

RIGWELL_GUI_TEST_MAIN(TestHomeLayout)
#include "test_home_layout.moc"
