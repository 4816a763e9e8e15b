/*
 * Exercises the machine table model and grid view directly over a fresh database file, without the
 * scanner or the home page. init() clears the cached column order and custom columns, sets
 * English, opens a new numbered database in a temporary folder, and builds a MachineTableState
 * tied to place "p1" together with a freshly loaded ColumnLayout. cleanup() destroys those objects
 * before closing every database connection. Helpers turn short Machine entries into stored
 * records, load a page, and read whole columns back from the model by key, so checks compare lists
 * of values. The slots cover the model tester, sorting, ticks across pages, alert colouring,
 * frozen columns, text fit, header drags and clicks, mouse handling, and a 2000-row timing run.
 */
#include "test_env.h"

#include "app/hi_cache.h"
#include "app/hi_cache_keys.h"
#include "app/translation_library.h"
#include "controller/column_layout.h"
#include "controller/machine_table_state.h"
#include "db/hi_db_manager.h"
#include "db/machine_log_dao.h"
#include "home/machine_grid_delegate.h"
#include "home/machine_grid_view.h"
#include "home/machine_table_model.h"
#include "style/color_scheme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <memory>

namespace {

// Every record is stored in this place and the state's place function returns it, so each seeded
// row is visible to loadPage.
const QString kPlace = QStringLiteral("p1");

// Brace lists fill the fields in order: ip, execType, worker, ghsspd, then an optional machineType
// that otherwise keeps its default.
struct Machine {
    QString ip;
    QString execType;
    QString worker;
    QString ghsspd;
    QString machineType = QStringLiteral("蚂蚁矿机");
};

// number sets dna, cpu and type: record(m, 0) gives DNA0, cpu0 and T0, which the double-click
// check expects. An empty execType leaves the field unset rather than empty. elapsed is fixed for
// every row.
MachineLogModel record(const Machine &machine, int number) {
    MachineLogModel model;
    model.placeId = kPlace;
    model.dna = QStringLiteral("DNA%1").arg(number);
    model.ip = machine.ip;
    if (!machine.execType.isEmpty())
        model.execType = machine.execType;
    model.worker = machine.worker;
    model.ghsspd = machine.ghsspd;
    model.cpu = QStringLiteral("cpu%1").arg(number);
    model.type = QStringLiteral("T%1").arg(number);
    model.machineType = machine.machineType;
    model.elapsed = QStringLiteral("90061");
    return model;
}

// The column values of every row, top to bottom.
QStringList columnTexts(const MachineTableModel &model, const QString &key, int role = Qt::DisplayRole) {
    QStringList texts;
    // The column is looked up by key on each call, so the helper still works after columns are
    // reordered or hidden.
    const int column = model.columnOf(key);
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data(role).toString();
    return texts;
}

// True when every row's tick equals whether its id is selected in the table state.
bool ticksMatchSelection(const MachineTableModel &model, const MachineTableState &state) {
    for (int row = 0; row < model.rowCount(); ++row) {
        // Column 1 carries the record id in RecordIdRole and column 0 carries the tick.
        const qint64 id = model.index(row, 1).data(MachineTableModel::RecordIdRole).toLongLong();
        const bool ticked = model.index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        if (ticked != state.isSelected(id))
            return false;
    }
    return true;
}

QPoint cellCentre(QTableView *view, int row, int column) {
    // The centre is in viewport coordinates; the rect is empty for an index that is hidden or
    // scrolled away.
    return view->visualRect(view->model()->index(row, column)).center();
}

// What the window system sends for a double-click: a click, then the double-click and its release.
void doubleClick(QWidget *widget, const QPoint &point) {
    // The press and release come first so that the view sees the same sequence a real double-click
    // produces.
    QTest::mousePress(widget, Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
}

} // namespace

class TestMachineGrid : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Incremented on every init(), so each slot and each data row gets a database file of its own:
    // grid1.db, grid2.db and so on.
    int m_fileNumber = 0;
    std::unique_ptr<MachineLogDao> m_dao;
    std::unique_ptr<MachineTableState> m_state;
    std::unique_ptr<ColumnLayout> m_layout;

    // Stores the machines (in this order of ids) and loads page 1 of `perPage` rows.
    void seed(const QList<Machine> &machines, int perPage = 500) {
        QList<MachineLogModel> records;
        for (int i = 0; i < machines.size(); ++i)
            records << record(machines[i], i);
        m_dao->saveBatchMachineLog(records);
        m_state->setRowsPerPage(perPage);
        QVERIFY(m_state->loadPage(1, perPage));
    }

    // Searches only the rows of the loaded page and returns -1 when the address is not among them.
    qint64 idOfIp(const QString &ip) {
        for (const MachineLogModel &row : m_state->rows()) {
            if (row.ip == ip)
                return *row.id;
        }
        return -1;
    }

private slots:
    void initTestCase() { TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("en")); }

    void init() {
        // With both cached keys removed, ColumnLayout::load() below starts from the default order
        // and columns.
        HiCache::getInstance()->remove(QString::fromLatin1(CacheKey::columnOrderKey));
        HiCache::getInstance()->remove(QString::fromLatin1(CacheKey::customColumnKey));
        // Set again here because several slots switch to Chinese.
        TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("en"));
        m_dao = std::make_unique<MachineLogDao>(
            HiDBManager::openAt(m_dir.filePath(QStringLiteral("grid%1.db").arg(++m_fileNumber))));
        // The state keeps the raw dao pointer, so it must be destroyed before m_dao.
        m_state = std::make_unique<MachineTableState>(m_dao.get(), [] { return kPlace; });
        m_layout = std::make_unique<ColumnLayout>();
        m_layout->load();
    }

    void cleanup() {
        m_state.reset();
        m_layout.reset();
        m_dao.reset();
        // Called only after every object using the database has been released.
        HiDBManager::closeAll();
    }

    void modelPassesTheTesterThroughEveryChange() {
        seed({{"10.0.0.2", "1", "w2", "5"}, {"10.0.0.1", "", "w1", "7"}, {"10.0.0.3", "2", "w3", "x"}});
        MachineTableModel model(m_state.get(), m_layout.get());
        // The tester watches every signal the model emits from here on and fails the slot on any
        // inconsistency.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // 28 columns, including the tick column at 0.
        QCOMPARE(model.columnCount(), 28);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.headerData(model.columnOf("ghsspd"), Qt::Horizontal).toString(), QStringLiteral("Real hash(T)"));
        QCOMPARE(model.headerData(model.columnOf("temp"), Qt::Horizontal).toString(), QStringLiteral("Temp( °C )"));
        QVERIFY(model.headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());

        // Each step below makes the model emit signals for the tester to check: a tick, a sort, a
        // reload, a column move, a hidden column, a language switch, dropping the sort and a
        // header tick.
        QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
        model.sort(model.columnOf("ip"), Qt::DescendingOrder);
        QVERIFY(m_state->loadPage(1, 500));
        m_layout->reorderGridColumns(9, 2);
        CustomColumnsModel columns = m_layout->customColumns();
        columns.columnDna = false;
        m_layout->onChangeCustomColumns(columns);
        TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("zh"));
        model.sort(-1);
        QVERIFY(model.setHeaderData(0, Qt::Horizontal, Qt::Checked, Qt::CheckStateRole));
        // Ticking the header selects every row of the page, 3 here.
        QCOMPARE(m_state->selectedCount(), 3);
        QVERIFY(ticksMatchSelection(model, *m_state));
    }

    void sortOrdersThePageByRawValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expectedIps");

        // Load order (alerting rows first, then by id): .9-pool, .10, .100, 9.1.1.1, .2
        QTest::newRow("ip ascending, numeric, suffix ignored")
            << "ip" << int(Qt::AscendingOrder)
            << QStringList{"9.1.1.1", "10.0.0.2", "10.0.0.9", "10.0.0.10", "10.0.0.100"};
        QTest::newRow("ip descending") << "ip" << int(Qt::DescendingOrder)
                                       << QStringList{"10.0.0.100", "10.0.0.10", "10.0.0.9", "10.0.0.2", "9.1.1.1"};
        // Workers a1, a2, b, c and d sort as text, which puts .10 and .100 first and .2 last.
        QTest::newRow("worker as text") << "worker" << int(Qt::AscendingOrder)
                                        << QStringList{"10.0.0.10", "10.0.0.100", "9.1.1.1", "10.0.0.9", "10.0.0.2"};
        // "abc" counts as 0; the two 5s keep their load order.
        QTest::newRow("hash rate as numbers, stable")
            << "ghsspd" << int(Qt::AscendingOrder)
            << QStringList{"10.0.0.2", "10.0.0.9", "9.1.1.1", "10.0.0.10", "10.0.0.100"};
        QTest::newRow("hash rate descending keeps equal rows in load order")
            << "ghsspd" << int(Qt::DescendingOrder)
            << QStringList{"10.0.0.100", "10.0.0.10", "10.0.0.9", "9.1.1.1", "10.0.0.2"};
    }

    void sortOrdersThePageByRawValues() {
        QFETCH(QString, key);
        QFETCH(int, order);
        QFETCH(QStringList, expectedIps);
        // execType "1" makes .9 an alerting row, which the load puts first.
        seed({{"10.0.0.10", "", "a1", "10"},
              {"10.0.0.100", "", "a2", "100"},
              {"9.1.1.1", "", "b", "5"},
              {"10.0.0.9", "1", "c", "5"},
              {"10.0.0.2", "", "d", "abc"}});
        MachineTableModel model(m_state.get(), m_layout.get());
        model.sort(model.columnOf(key), Qt::SortOrder(order));
        QCOMPARE(columnTexts(model, "ip"), expectedIps);
        QCOMPARE(model.sortColumn(), model.columnOf(key));

        // A reload applies the sort again; dropping the sort restores the load order.
        QVERIFY(m_state->loadPage(1, 500));
        QCOMPARE(columnTexts(model, "ip"), expectedIps);
        model.sort(-1);
        // With no sort, load order returns: the alerting row first, then by id.
        QCOMPARE(columnTexts(model, "ip"), QStringList({"10.0.0.9", "10.0.0.10", "10.0.0.100", "9.1.1.1", "10.0.0.2"}));
    }

    void sortSurvivesColumnMovesAndLanguageChanges() {
        // The first row names its machineType explicitly, the second uses "other", and the third
        // takes the default.
        seed({{"10.0.0.3", "", "w", "1", "蚂蚁矿机"}, {"10.0.0.1", "", "w", "1", "other"}, {"10.0.0.2", "", "w", "1"}});
        MachineTableModel model(m_state.get(), m_layout.get());
        model.sort(model.columnOf("ip"), Qt::DescendingOrder);
        const QStringList sorted{"10.0.0.3", "10.0.0.2", "10.0.0.1"};
        // The stored machineType key is shown translated, while an unknown value such as "other"
        // passes through unchanged.
        QCOMPARE(columnTexts(model, "machineType"), QStringList({"Antminer", "Antminer", "other"}));

        // A language switch retranslates cells and headers but keeps the row order.
        TranslationLibrary::instance()->setActiveLanguage(QStringLiteral("zh"));
        QCOMPARE(columnTexts(model, "ip"), sorted);
        QCOMPARE(columnTexts(model, "machineType"), QStringList({"蚂蚁矿机", "蚂蚁矿机", "other"}));
        QCOMPARE(model.headerData(model.columnOf("worker"), Qt::Horizontal).toString(), QStringLiteral("矿工号"));

        // After the move ip sits at column 1, and the sort column follows the ip key there.
        QVERIFY(m_layout->reorderGridColumns(2, 0));
        QCOMPARE(model.columnKey(1), QStringLiteral("ip"));
        QCOMPARE(model.sortColumn(), 1);
        QCOMPARE(columnTexts(model, "ip"), sorted);
        QCOMPARE(columnTexts(model, "machineType"), QStringList({"蚂蚁矿机", "蚂蚁矿机", "other"}));
    }

    // A page reads only some fields of each record: every cell still shows what the whole record gives, and a
    // ticked row hands batch commands the fields they send.
    void pageRowsCarryWhatCellsAndBatchCommandsRead() {
        QList<MachineLogModel> records;
        for (int i = 0; i < 3; ++i) {
            MachineLogModel m;
            const QStringList &names = MachineLogModel::fieldNames();
            // Every field from index 1 on is filled: integer fields with f % 2, the rest with the
            // text of f + i. The key fields are then overwritten below.
            for (int f = 1; f < names.size(); ++f)
                m.setValue(f, MachineLogModel::isIntegerField(f) ? QVariant(qint64(f % 2))
                                                                 : QVariant(QString::number(f + i)));
            m.placeId = kPlace;
            m.ip = QStringLiteral("10.0.0.%1").arg(i + 1);
            m.dna = QStringLiteral("D%1").arg(i);
            m.workmode = "1";
            m.updateAt = 1760000000000 + i;
            records << m;
        }
        m_dao->saveBatchMachineLog(records);
        QVERIFY(m_state->loadPage(1, 500));
        MachineTableModel model(m_state.get(), m_layout.get());
        QCOMPARE(model.rowCount(), 3);
        for (int row = 0; row < model.rowCount(); ++row) {
            // selectById returns the whole record; a page row differs from it because the page
            // query reads only some fields.
            const MachineLogModel whole = m_dao->selectById(*model.recordAt(row).id);
            QVERIFY(model.recordAt(row) != whole); // the page did leave fields out
            for (int column = 1; column < model.columnCount(); ++column) {
                const QString key = model.columnKey(column);
                // Each cell must equal the value computed from the whole record, with row + 1 as
                // its sequence number.
                const QVariant expected = MachineRowCells::cellValue(whole, key, row + 1, std::nullopt);
                QCOMPARE(model.index(row, column).data(MachineTableModel::RawValueRole), expected);
            }
            QVERIFY(model.setRowChecked(row, true));
            // The row ticked last is the last selected machine; the fields that batch commands
            // send must match the stored record.
            const MachineLogModel selected = m_state->selectedMachines().last();
            for (const char *field : {"ip", "mask", "gateway", "cpu", "machineType", "dna", "type"})
                QCOMPARE(selected.value(QLatin1String(field)), whole.value(QLatin1String(field)));
        }
    }

    void ticksFollowTheSelectionThroughSortsAndPages() {
        QList<Machine> machines;
        for (int i = 1; i <= 6; ++i)
            machines << Machine{QStringLiteral("10.0.0.%1").arg(i), "", "w", "1"};
        // Three rows per page: page 1 holds .1 to .3 and page 2 holds .4 to .6.
        seed(machines, 3);
        MachineTableModel model(m_state.get(), m_layout.get());

        // Page 1: tick the rows of .1 and .3, then sort: the ticks move with their rows.
        QVERIFY(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
        model.sort(model.columnOf("ip"), Qt::DescendingOrder);
        QCOMPARE(columnTexts(model, "ip"), QStringList({"10.0.0.3", "10.0.0.2", "10.0.0.1"}));
        QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Two of the three rows on the page are ticked, so the header box shows partial.
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));

        // Page 2 shows none of them; tick one there.
        m_state->setPageIndex(2);
        // The descending ip sort carries over to page 2, and the sequence numbers 4 to 6 move with
        // their rows.
        QVERIFY(m_state->loadPage(2, 3));
        QCOMPARE(columnTexts(model, "ip"), QStringList({"10.0.0.6", "10.0.0.5", "10.0.0.4"}));
        QCOMPARE(columnTexts(model, "sequence"), QStringList({"6", "5", "4"}));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Row 2 of the sorted page 2 is .4.
        QVERIFY(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
        const qint64 pageTwoId = idOfIp("10.0.0.4");
        QVERIFY(m_state->isSelected(pageTwoId));

        // Back on page 1 the ticks are restored, and the count spans both pages.
        m_state->setPageIndex(1);
        QVERIFY(m_state->loadPage(1, 3));
        QVERIFY(ticksMatchSelection(model, *m_state));
        QCOMPARE(columnTexts(model, "ip"), QStringList({"10.0.0.3", "10.0.0.2", "10.0.0.1"}));
        QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Two ticks from page 1 and one from page 2.
        QCOMPARE(m_state->selectedCount(), 3);

        // The header box ticks the whole page and clears only this page.
        QVERIFY(model.setHeaderData(0, Qt::Horizontal, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m_state->selectedCount(), 4);
        // Unticking the header removes only page 1's three ids, which leaves the one from page 2.
        QVERIFY(model.setHeaderData(0, Qt::Horizontal, Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(m_state->selectedIds(), QList<qint64>{pageTwoId});
        QVERIFY(ticksMatchSelection(model, *m_state));

        // A selection cleared elsewhere clears the ticks.
        QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
        // The selection is cleared through the state, and the model's ticks must follow.
        m_state->clearSelection();
        QVERIFY(ticksMatchSelection(model, *m_state));
    }

    void alertedAddressesShowColourAndTooltip_data() {
        QTest::addColumn<QString>("execType");
        QTest::addColumn<QString>("tooltipKey");

        QTest::newRow("pool alert") << "1"
                                    << "矿池异常";
        // execType "12" carries both codes; the pool key is the one shown.
        QTest::newRow("both alerts: pool wins") << "12"
                                                << "矿池异常";
        QTest::newRow("temperature alert") << "2"
                                           << "温度异常";
        // A code of "0" and an unset execType both mean no alert: no colour and no tooltip.
        QTest::newRow("no alert code") << "0"
                                       << "";
        QTest::newRow("no execType") << ""
                                     << "";
    }

    void alertedAddressesShowColourAndTooltip() {
        QFETCH(QString, execType);
        QFETCH(QString, tooltipKey);
        seed({{"10.1.2.3", execType, "w", "1"}});
        MachineTableModel model(m_state.get(), m_layout.get());
        const QModelIndex ip = model.index(0, model.columnOf("ip"));

        QCOMPARE(ip.data().toString(), QStringLiteral("10.1.2.3"));
        QCOMPARE(ip.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        if (tooltipKey.isEmpty()) {
            QVERIFY(!ip.data(Qt::BackgroundRole).isValid());
            QVERIFY(!ip.data(Qt::ToolTipRole).isValid());
            return;
        }
        // The alert background is fixed orange, whichever alert applies.
        QCOMPARE(ip.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0x84, 0x25));
        QCOMPARE(ip.data(Qt::ToolTipRole).toString(), Translate::text(tooltipKey));
        // The tooltip shows the translated text, not the translation key.
        QVERIFY(ip.data(Qt::ToolTipRole).toString() != tooltipKey);
        // Only the address cell carries the alert.
        QVERIFY(!model.index(0, model.columnOf("worker")).data(Qt::BackgroundRole).isValid());
    }

    void gridHidesColumnsAndFreezesTheFirstFiveShown() {
        seed({{"10.0.0.1", "", "w", "1"}});
        MachineGridView grid(m_state.get(), m_layout.get());
        grid.resize(1200, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        MachineTableModel *model = grid.model();
        QTableView *table = grid.tableView();
        QTableView *frozen = grid.frozenView();

        // id is never shown; dna is shown by default.
        QVERIFY(table->isColumnHidden(model->columnOf("id")));
        QVERIFY(!table->isColumnHidden(model->columnOf("dna")));
        // The tick column is 50 px wide; elapsed gets at least 190 px.
        QCOMPARE(table->columnWidth(0), 50);
        QVERIFY(table->columnWidth(model->columnOf("elapsed")) >= 190);
        QVERIFY(!table->showGrid());
        // Frozen: the tick column and sequence, ip, elapsed, ghsspd, ghsavg (id is hidden).
        for (const char *key : {"sequence", "ip", "elapsed", "ghsspd", "ghsavg"})
            QVERIFY2(!frozen->isColumnHidden(model->columnOf(key)), key);
        QVERIFY(!frozen->isColumnHidden(0));
        QVERIFY(frozen->isColumnHidden(model->columnOf("temp")));
        QVERIFY(frozen->isVisible());
        // Frozen columns match the main table's widths, so the frozen view lines up over it.
        QCOMPARE(frozen->columnWidth(model->columnOf("ip")), table->columnWidth(model->columnOf("ip")));

        // Hiding columns takes effect at once and the next shown column joins the frozen ones.
        CustomColumnsModel columns = m_layout->customColumns();
        columns.columnDna = false;
        columns.columnElapsed = false;
        m_layout->onChangeCustomColumns(columns);
        QVERIFY(table->isColumnHidden(model->columnOf("dna")));
        QVERIFY(table->isColumnHidden(model->columnOf("elapsed")));
        QVERIFY(frozen->isColumnHidden(model->columnOf("elapsed")));
        QVERIFY(!frozen->isColumnHidden(model->columnOf("temp")));
        QVERIFY(frozen->isColumnHidden(model->columnOf("tmax")));

        // Scrolling sideways moves the main table only; rows scroll together.
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        QCOMPARE(frozen->horizontalScrollBar()->value(), 0);
    }

    // Every value in view reads in full: the room the delegate leaves for the text (inset and the style's text
    // margins taken off) holds the text as drawn. Rows scrolled into view later widen their columns too.
    void valuesInViewReadInFull() {
        QList<MachineLogModel> records;
        for (int i = 0; i < 120; ++i) {
            MachineLogModel r = record({QStringLiteral("10.0.0.%1").arg(i + 1), "", "w" + QString::number(i), "101.5",
                                        QStringLiteral("Tessel")},
                                       i);
            r.mask = QStringLiteral("255.255.255.0");
            r.bootby = QStringLiteral("0x04.00000000");
            r.dna = QStringLiteral("0201c80363c0d767%1").arg(i);
            r.pool1Url = QStringLiteral("stratum+tcp://btc-eu.pool.example.invalid:3333");
            r.pool1StratumActive = 1;
            // Rows from 100 on have long workers and sit below the first view at 400 px height, so
            // only the scroll check sees them.
            if (i >= 100) // only in rows below the first view
                r.worker = QStringLiteral("a-much-longer-worker-name.rack-forty-two.slot-%1").arg(i);
            records << r;
        }
        m_dao->saveBatchMachineLog(records);
        QVERIFY(m_state->loadPage(1, 500));

        MachineGridView grid(m_state.get(), m_layout.get());
        grid.resize(1200, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTableView *table = grid.tableView();
        MachineTableModel *model = grid.model();
        // The style's text margin on each side: the focus frame margin plus 1.
        const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
        const auto cutValues = [&] {
            QStringList cut;
            const int first = table->rowAt(0);
            const int last = table->rowAt(table->viewport()->height() - 1);
            for (int column = 1; column < model->columnCount(); ++column) {
                if (table->isColumnHidden(column))
                    continue;
                // Room for text: the column width minus the delegate inset on both sides and the
                // margin on both sides.
                const int room = table->columnWidth(column) - 2 * MachineGridDelegate::inset - 2 * margin;
                // rowAt returns -1 when the viewport reaches past the last row; every row is then
                // checked.
                for (int row = first; row <= (last < 0 ? model->rowCount() - 1 : last); ++row) {
                    const QString text = model->index(row, column).data().toString();
                    if (table->fontMetrics().horizontalAdvance(text) > room)
                        cut << model->columnKey(column) + ": " + text;
                }
            }
            return cut;
        };
        QStringList cut = cutValues();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        // Gives any deferred column widening time to run after the scroll.
        QTest::qWait(150);
        cut = cutValues();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    void headerDropMovesTheColumnInTheLayout_data() {
        QTest::addColumn<bool>("useFrozenHeader");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("ontoKey");
        QTest::addColumn<int>("expectedPosition");

        // Positions are indexes into the layout's column order after the drop.
        QTest::newRow("worker onto ip") << false << "worker"
                                        << "ip" << 2;
        QTest::newRow("ip onto worker") << false << "ip"
                                        << "worker" << 9;
        QTest::newRow("inside the frozen header") << true << "ghsspd"
                                                  << "sequence" << 1;
        // A drop where the drag started leaves worker at 9 and changes nothing.
        QTest::newRow("dropped where it started") << false << "worker"
                                                  << "worker" << 9;
    }

    void headerDropMovesTheColumnInTheLayout() {
        QFETCH(bool, useFrozenHeader);
        QFETCH(QString, key);
        QFETCH(QString, ontoKey);
        QFETCH(int, expectedPosition);
        seed({{"10.0.0.1", "", "worker-1", "1"}});
        MachineGridView grid(m_state.get(), m_layout.get());
        MachineTableModel *model = grid.model();
        QHeaderView *header = (useFrozenHeader ? grid.frozenView() : grid.tableView())->horizontalHeader();
        // Counts model resets: a real move must reset the model once.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        // Removed so the check below can tell whether the move saved a new order.
        HiCache::getInstance()->remove(QString::fromLatin1(CacheKey::columnOrderKey));

        // Simulates a header drag from one column onto another.
        header->moveSection(model->columnOf(key), model->columnOf(ontoKey));

        QCOMPARE(m_layout->columnOrder().indexOf(key), expectedPosition);
        QCOMPARE(model->columnKeys(), m_layout->columnOrder());
        // Cells still read by key after the move, so values follow their columns.
        QCOMPARE(model->index(0, model->columnOf("worker")).data().toString(), QStringLiteral("worker-1"));
        QCOMPARE(model->index(0, model->columnOf("ip")).data().toString(), QStringLiteral("10.0.0.1"));
        // The views' visual order is reset to their logical order: the move lands in the layout
        // and the model, not in the headers.
        for (QTableView *view : {grid.tableView(), grid.frozenView()}) {
            for (int section = 0; section < model->columnCount(); ++section)
                QCOMPARE(view->horizontalHeader()->visualIndex(section), section);
        }
        const bool moved = key != ontoKey;
        // Dropping a column onto itself neither resets the model nor writes the cache.
        QCOMPARE(resets.size(), moved ? 1 : 0);
        QCOMPARE(HiCache::getInstance()->getStringList(QString::fromLatin1(CacheKey::columnOrderKey)).has_value(),
                 moved);
        if (moved)
            QVERIFY(grid.tableView()->isColumnHidden(model->columnOf("id")));
    }

    void headerClickSortsOnlySortableColumns() {
        seed({{"10.0.0.2", "", "b", "1"}, {"10.0.0.10", "", "a", "1"}, {"10.0.0.1", "", "c", "1"}});
        MachineGridView grid(m_state.get(), m_layout.get());
        // Wide enough for every header section to be on screen, so each can be clicked.
        grid.resize(3600, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        MachineTableModel *model = grid.model();
        QHeaderView *header = grid.tableView()->horizontalHeader();
        auto clickHeader = [&](const QString &key) {
            const int section = model->columnOf(key);
            // The middle of the section in header viewport coordinates, which accounts for
            // reordered sections.
            const QPoint point(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                               header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
        };

        // A first click sorts ascending and a second click on the same header sorts descending.
        clickHeader("worker");
        QCOMPARE(columnTexts(*model, "worker"), QStringList({"a", "b", "c"}));
        QCOMPARE(header->sortIndicatorSection(), model->columnOf("worker"));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        clickHeader("worker");
        QCOMPARE(columnTexts(*model, "worker"), QStringList({"c", "b", "a"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // dna and status are not sortable: nothing changes, the arrow stays on worker.
        clickHeader("dna");
        clickHeader("status");
        QCOMPARE(columnTexts(*model, "worker"), QStringList({"c", "b", "a"}));
        QCOMPARE(header->sortIndicatorSection(), model->columnOf("worker"));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void clicksTickOnlyFromTheTickColumnAndNeverOnDoubleClick() {
        // .5 alerts, so it loads first: row 0 is .5 with cpu0 and T0.
        seed({{"10.0.0.5", "1", "w", "1"}, {"10.0.0.6", "", "w", "1"}});
        MachineGridView grid(m_state.get(), m_layout.get());
        grid.resize(1200, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        MachineTableModel *model = grid.model();
        QTableView *table = grid.tableView();
        QTableView *frozen = grid.frozenView();
        QSignalSpy doubleClicks(&grid, &MachineGridView::rowDoubleClicked);
        QSignalSpy menus(&grid, &MachineGridView::rowContextMenuRequested);
        const qint64 firstId = model->recordAt(0).id.value();

        // A double-click on a data cell opens the console and leaves the row unticked.
        doubleClick(table->viewport(), cellCentre(table, 0, model->columnOf("temp")));
        QCOMPARE(doubleClicks.size(), 1);
        // rowDoubleClicked carries id, address, cpu and type.
        QCOMPARE(doubleClicks[0], QVariantList({firstId, "10.0.0.5", "cpu0", "T0"}));
        QCOMPARE(m_state->selectedCount(), 0);
        // Waits out the suppression window that a double-click starts.
        QTest::qWait(MachineGridView::suppressSelectionMs + 50);

        // A double-click on the tick cell does not tick either.
        doubleClick(frozen->viewport(), cellCentre(frozen, 0, 0));
        QCOMPARE(doubleClicks.size(), 2);
        QCOMPARE(m_state->selectedCount(), 0);

        // Right after it a click is refused; later one anywhere in the tick cell ticks the row.
        const QRect tickCell = frozen->visualRect(model->index(1, 0));
        // Refused because it comes within the suppression window started by the double-click
        // above.
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, tickCell.topLeft() + QPoint(3, 3));
        QCOMPARE(m_state->selectedCount(), 0);
        QTest::qWait(MachineGridView::suppressSelectionMs + 50);
        // A point near the corner of the tick cell ticks too: any point in the cell counts, not
        // only the box.
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, tickCell.topLeft() + QPoint(3, 3));
        QCOMPARE(m_state->selectedIds(), QList<qint64>{model->recordAt(1).id.value()});
        // Waits past the double-click interval so the next click is not read as the second half of
        // a double-click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);

        // Clicking a data cell never ticks.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellCentre(table, 0, model->columnOf("worker")));
        QCOMPARE(m_state->selectedCount(), 1);

        // A right-click asks for the row menu and suppresses ticking for a moment.
        const QPoint at = cellCentre(table, 0, model->columnOf("worker"));
        // Sent directly as an event, so no real popup opens; the signal carries the global
        // position, id, address and cpu.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &menu);
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus[0], QVariantList({table->viewport()->mapToGlobal(at), firstId, "10.0.0.5", "cpu0"}));
        QVERIFY(grid.isSelectionSuppressed());
    }

    void twoThousandRowsLoadSortAndScroll() {
        QList<Machine> machines;
        for (int i = 0; i < 2000; ++i)
            machines << Machine{QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250), i % 97 == 0 ? "2" : "",
                                QStringLiteral("w%1").arg(i % 31), QString::number(i % 113)};
        seed(machines, 2000);
        MachineGridView grid(m_state.get(), m_layout.get());
        grid.resize(1400, 800);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        MachineTableModel *model = grid.model();

        QElapsedTimer timer;
        timer.start();
        QVERIFY(m_state->loadPage(1, 2000));
        QCoreApplication::processEvents();
        // The load time includes the store query and building the cells.
        const qint64 load = timer.restart();
        // Reloading without a query times the cell building alone.
        model->reload(); // the cells alone, without the store query
        const qint64 cells = timer.restart();
        model->sort(model->columnOf("ip"), Qt::DescendingOrder);
        QCoreApplication::processEvents();
        const qint64 sort = timer.restart();
        grid.tableView()->scrollToBottom();
        QCoreApplication::processEvents();
        const qint64 scroll = timer.elapsed();
        // The timings are only logged; no limit is checked.
        qDebug("2000 rows: load+sort %lld ms (query and cells %lld, cells alone %lld, sort %lld), scroll %lld ms",
               load + sort, load, cells, sort, scroll);

        QCOMPARE(model->rowCount(), 2000);
        QCOMPARE(model->index(0, model->columnOf("ip")).data().toString(), QStringLiteral("10.0.7.249"));
        // The frozen view scrolls vertically with the main table.
        QCOMPARE(grid.frozenView()->verticalScrollBar()->value(), grid.tableView()->verticalScrollBar()->value());
    }
};

// Creates the GUI application the views need and runs the slots of TestMachineGrid.
RIGWELL_GUI_TEST_MAIN(TestMachineGrid)
#include "test_machine_grid.moc"
