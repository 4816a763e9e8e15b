/*
 * Drives the machine table page end to end against a small simulated farm on loopback addresses.
 * initTestCase starts the services and the farm once, then builds the main window, the home
 * controller and the page. Each slot acts through the page's widgets and checks both the visible
 * model and the controller's table state. The slots run in declaration order and build on each
 * other: the store starts empty, the rescan fills it with eight machines, and later slots rely on
 * those rows, on the current place and on whether a search is left in force. Sheets open through
 * the window's UI port and are looked up there by name.
 */
#include "app/translation_library.h"
#include "controller/pc_home_controller.h"
#include "db/machine_log_dao.h"
#include "engine/machine_detail_refresh.h"
#include "engine/scan_coordinator.h"
#include "farm_fixture.h"
#include "home/action_bar.h"
#include "home/data_pager.h"
#include "home/machine_grid_view.h"
#include "home/machine_table_model.h"
#include "home/pc_home_page.h"
#include "home/pc_search_widget.h"
#include "home/sheets/machine_detail_sheet.h"
#include "home/sheets/missing_machines_sheet.h"
#include "service/config_service.h"
#include "service/db_service.h"
#include "service/place_service.h"
#include "shell/main_window.h"
#include "shell/qt_ui_port.h"
#include "test_env.h"
#include "widgets/message_bar.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

// The machine table page as an operator uses it, on a small simulated farm.
class TestHomePage : public QObject {
    Q_OBJECT

    std::unique_ptr<SimFarm> farm;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PcHomeController> controller;
    std::unique_ptr<PcHomePage> page;
    // Loopback address prefix shared with the farm; the segment base + ".1-8" gives exactly eight
    // machines, which the row counts below rely on.
    QString base;

    // The model the operator sees, as opposed to controller->table(), the state behind it; several
    // checks compare the two.
    MachineTableModel *model() { return page->grid()->model(); }

    // Clicks rescan and blocks until scanFinished, at most 20 s. The spy is created before the
    // click so that an early finish is still counted. The button and progress bar are checked
    // while the scan runs and again after it ends.
    void scan() {
        QSignalSpy finished(&controller->scanner(), &ScanCoordinator::scanFinished);
        page->rescanButton()->click();
        QVERIFY(!page->rescanButton()->isEnabled()); // busy until both passes end
        QVERIFY(page->progressBar()->isVisible());
        QVERIFY(finished.wait(20000));
        QVERIFY(page->rescanButton()->isEnabled());
        QVERIFY(!page->progressBar()->isVisible());
    }

private slots:
    void initTestCase() {
        // Services must be up before the farm and before any singleton such as DbService::to() or
        // PlaceService::to() is used.
        QVERIFY(rigwell::test::startServices());
        base = rigwell::test::loopbackBase();
        SimFarmOptions options;
        options.segments = {base + ".1-8"};
        // A fixed seed keeps the simulated farm the same on every run; the three percentages add
        // up to 100.
        options.seed = 11;
        options.tesselPercent = 75;
        options.q905Percent = 0;
        options.antminerPercent = 25;
        QString error;
        farm = rigwell::test::startFarm(options, &error);
        QVERIFY2(farm, qPrintable(error));

        window = std::make_unique<MainWindow>();
        // The controller takes services registered against the window's UI port, so the window
        // must exist first.
        controller = std::make_unique<PcHomeController>(HomeServices::registered(&window->uiPort()));
        // Short timeouts keep scans and refreshes quick when an address never answers.
        controller->scanner().setTimeoutMs(500);
        controller->detailRefresh().setTimeoutMs(500);
        controller->onInit();
        page = std::make_unique<PcHomePage>(*controller, window->uiPort());
        page->resize(1300, 800);
        // show() matters: isVisible() is false for any child of a hidden window, so the progress
        // bar and Stop checks need a shown page.
        page->show();
    }

    // Runs before any scan, so the store is still empty; even an empty result counts as one page.
    void emptyStoreShowsTheEmptyImageAndOnePage() {
        QVERIFY(page->showsEmptyImage());
        QCOMPARE(page->pager()->pageCount(), 1);
    }

    // While the scan stores its blocks, the pager's total follows the stored rows the table shows.
    void rescanFillsTheTable() {
        QList<QPair<int, qsizetype>> totals; // (total, rows shown) each time a block is stored
        // Samples the controller's total and shown rows each time the scanner stores a block;
        // totals is captured by reference.
        const auto stored = connect(&controller->scanner(), &ScanCoordinator::recordsStored, this, [&] {
            totals.append({controller->table().totalCount(), controller->table().rows().size()});
        });
        scan();
        // Disconnected before totals goes out of scope; later scans would otherwise write into a
        // dead local list.
        disconnect(stored);
        // At least one sample must have rows, so the per-block comparison below cannot pass on
        // empty samples alone.
        QVERIFY(std::any_of(totals.cbegin(), totals.cend(), [](const auto &seen) { return seen.second > 0; }));
        for (const auto &[total, rows] : std::as_const(totals))
            QCOMPARE(total, int(rows));
        QVERIFY(!page->showsEmptyImage());
        // All eight farm addresses answer, so each of them is stored and shown.
        QCOMPARE(model()->rowCount(), 8);
        QCOMPARE(controller->table().totalCount(), 8);
    }

    void searchWithCommasMatchesExactAddresses() {
        // A comma list matches whole addresses, and the repeated .3 counts once: .1 and .3 give 2
        // rows.
        page->search()->setText(base + ".1," + base + ".3," + base + ".3");
        emit page->search()->field()->returnPressed();
        QCOMPARE(model()->rowCount(), 2);
        page->search()->setText(base + ".1, " + base + ".3 "); // blanks around the addresses are not part of them
        emit page->search()->field()->returnPressed();
        QCOMPARE(model()->rowCount(), 2);
        // The total follows the search, not the whole store.
        QCOMPARE(controller->table().totalCount(), 2);
        page->search()->setText(QString());
        // An empty search drops the filter and shows all eight rows again.
        emit page->search()->field()->returnPressed();
        QCOMPARE(model()->rowCount(), 8);
    }

    void selectionShowsTheActionBarAndIsClearedByAScan() {
        // Ticks go through the model's check column, as a click would, and land in the
        // controller's selection.
        QVERIFY(model()->setData(model()->index(0, MachineTableModel::checkColumn), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(model()->setData(model()->index(1, MachineTableModel::checkColumn), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(controller->table().selectedCount(), 2);
        // A rescan clears the selection, so later slots start with nothing ticked.
        scan();
        QCOMPARE(controller->table().selectedCount(), 0);
    }

    void detailRefreshShowsTheRawReply() {
        // With a search in force: the reload after the refresh keeps it, as the search box still shows it.
        const QString searched = controller->table().rows().first().ip.value();
        // Repeating the address forces the comma form, so the search matches that one address
        // exactly and not as a prefix.
        page->search()->setText(searched + "," + searched);
        emit page->search()->field()->returnPressed();
        QCOMPARE(model()->rowCount(), 1);
        const qint64 id = controller->table().rows().first().id.value();
        page->openDetail(id);
        auto *frame = window->uiPort().openedSheet(QStringLiteral("machine_detail"));
        QVERIFY(frame);
        auto *detail = qobject_cast<MachineDetailSheet *>(frame->content());
        QVERIFY(detail && detail->hasRecord());
        // The spy is attached before requestRaw so that the rawFinished signal cannot be missed.
        QSignalSpy done(detail, &MachineDetailSheet::rawFinished);
        detail->requestRaw();
        QVERIFY(
            done.wait(15000)); // the refresh, the success mark (1 s) and the dismiss (0.5 s); slower on a busy machine
        // The first argument of the first rawFinished emission is the success flag.
        QCOMPARE(done.first().first().toBool(), true);
        QVERIFY(!detail->rawText().isEmpty());
        // Switching back to the fields view drops the raw text.
        detail->showFields();
        QVERIFY(detail->rawText().isEmpty());
        window->uiPort().closeSheet(QStringLiteral("machine_detail"));
        // Closing the sheet reloads the table with the search still applied: 1 row.
        QCOMPARE(model()->rowCount(), 1);
        QCOMPARE(page->search()->text(), searched + "," + searched);
        // The clear icon empties the box without reloading; the next reload no longer filters.
        page->search()->clearAction()->trigger();
        QCOMPARE(model()->rowCount(), 1);
        // Reloads page index 0; with the box now empty the filter is gone and all eight rows
        // return.
        controller->onPageNavigationEnd(0);
        QCOMPARE(model()->rowCount(), 8);
    }

    // The row menu lists 详情, 导出日志 and the web console in that order; 导出日志 asks that row's machine for its
    // status and then for a folder (the picker is cancelled here).
    // While a scan runs, its counts show under the bar beside a Stop; Stop ends the scan with what it stored, and
    // the window says so.
    void stopEndsTheScanAndSaysSo() {
        QSignalSpy finished(&controller->scanner(), &ScanCoordinator::scanFinished);
        // No wait follows: Stop acts synchronously, so the finished count can be checked right
        // after the click.
        page->rescanButton()->click();
        QVERIFY(page->stopButton()->isVisible());
        // Before any answer: done 0 of total 8, found 0.
        QCOMPARE(page->progressText()->text(),
                 Translate::text("扫描进度", {{"done", "0"}, {"total", "8"}, {"found", "0"}}));
        page->stopButton()->click(); // before any answer is stored
        QCOMPARE(finished.count(), 1);
        QVERIFY(!page->stopButton()->isVisible());
        QVERIFY(!page->progressBar()->isVisible());
        QVERIFY(page->rescanButton()->isEnabled());
        // The window's message bar reports the stop; startsWith leaves room for any text after the
        // count.
        const auto *bar = window->findChild<MessageBar *>();
        QVERIFY(bar);
        QVERIFY2(bar->text().startsWith(Translate::text("扫描已停止", {{"count", "0"}})), qPrintable(bar->text()));
        // Rescans so that the following slots again have the farm's rows to work with.
        scan(); // the machines back for what follows
    }

    void rowMenuExportsThatRowsLog() {
        const MachineLogModel row = controller->table().rows().first();
        QStringList entries;
        // Queued before the emit: it fires from the event loop the menu runs while the emit is
        // still in progress. It collects the action texts, triggers the second one (export log)
        // and closes the menu. With no popup open it does nothing, so entries stays empty and the
        // comparison fails.
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                entries << action->text();
            menu->actions().value(1)->trigger();
            menu->close();
        });
        // Arguments: menu position, row id, address and cpu, with an empty cpu when the record has
        // none.
        emit page->grid()->rowContextMenuRequested(QPoint(50, 50), *row.id, *row.ip, row.cpu.value_or(QString()));
        QCOMPARE(entries, (QStringList{Translate::text("详情"), Translate::text("导出日志"),
                                       Translate::text("使用浏览器打开")}));
        QFileDialog *picker = nullptr;
        // The folder picker appears only after the machine answers the status request, so visible
        // top-level dialogs are polled for up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT((picker =
                                      [] {
                                          for (QWidget *widget : QApplication::topLevelWidgets())
                                              if (auto *dialog = qobject_cast<QFileDialog *>(widget);
                                                  dialog && dialog->isVisible())
                                                  return dialog;
                                          return static_cast<QFileDialog *>(nullptr);
                                      }()) != nullptr,
                                 20000);
        QCOMPARE(picker->fileMode(), QFileDialog::Directory);
        // Cancelling the picker means no log is written.
        picker->reject();
    }

    void changingTheCurrentFarmReloadsTheTable() {
        PlaceService *places = PlaceService::to();
        const QString home = places->currentPlaceId();
        const int rows = model()->rowCount();
        QVERIFY(rows > 0);
        // A selection is made so the place change can be seen to clear it.
        controller->table().select({controller->table().rows().first()});
        QVERIFY(!controller->table().selectedIds().isEmpty());
        const Place other{QStringLiteral("northhall"), QStringLiteral("North hall"), std::nullopt};
        places->doAddPlace(other);
        // The new place gets a segment of its own, which the farm label's tooltip must list.
        places->addNetworkSegment(other, QStringLiteral("127.9.9.1-5"), QString());
        // Switching places reloads the table for that place: no rows, total 0, the empty image,
        // and the selection dropped.
        places->changeCurrentPlace(other.id);
        QCOMPARE(model()->rowCount(), 0);
        QCOMPARE(controller->table().totalCount(), 0);
        QVERIFY(page->showsEmptyImage());
        QVERIFY(controller->table().selectedIds().isEmpty());
        QVERIFY(page->farmLabel()->text().contains(QStringLiteral("North hall")));
        QVERIFY(page->farmLabel()->toolTip().contains(QStringLiteral("127.9.9.1-5")));
        // Switching back restores the earlier row count, and the other place's segment is gone
        // from the tooltip.
        places->changeCurrentPlace(home);
        QCOMPARE(model()->rowCount(), rows);
        QCOMPARE(controller->table().totalCount(), rows);
        QVERIFY(!page->farmLabel()->toolTip().contains(QStringLiteral("127.9.9.1-5")));
        // Removed so that later slots see only the home place.
        places->doDelPlace(other);
    }

    void detailOfARecordThatHasGoneSaysSo() {
        const qint64 id = controller->table().rows().first().id.value();
        page->openDetail(id);
        auto *detail = qobject_cast<MachineDetailSheet *>(
            window->uiPort().openedSheet(QStringLiteral("machine_detail"))->content());
        // The record behind the open sheet is deleted under it.
        DbService::to()->machineDao->cleanMachineLog(); // as a scan does
        // The sheet reacts to regionChanged carrying its page name by reloading its record, which
        // no longer exists.
        emit controller->regionChanged(QStringLiteral("machine_detail_sheet_page"));
        QVERIFY(!detail->hasRecord());
        window->uiPort().closeSheet(QStringLiteral("machine_detail"));
        // Polled because the sheet may close after the call returns.
        QTRY_VERIFY(!window->uiPort().isSheetOpen(QStringLiteral("machine_detail")));
    }

    // A machine whose address answers with another board was replaced, not lost; the one that did not answer stays
    // listed, with its last values, after the end-of-scan message has gone.
    void missingMachinesStayReachableAfterTheScan() {
        MachineLogDao *machines = DbService::to()->machineDao.get();
        // Builds a minimal stored record in the current place; worker is derived from the dna so
        // each row can be recognised in the sheet.
        const auto record = [&](const QString &ip, const QString &dna) {
            MachineLogModel m;
            m.placeId = PlaceService::to()->currentPlaceId();
            m.ip = ip;
            m.dna = dna;
            m.type = QStringLiteral("TS1266");
            m.worker = QStringLiteral("acct.") + dna;
            return m;
        };
        machines->cleanMachineLog();
        // .1 lies in the farm's segment and will answer with a different board, so it counts as
        // replaced. .200 lies outside .1-8 and never answers, so it counts as missing.
        machines->saveBatchMachineLog({record(base + ".1", "DNA-OLD-BOARD"), record(base + ".200", "DNA-GONE")});
        scan();
        QVERIFY(page->missingButton()->isVisible());
        // The button text carries the missing count: only .200.
        QVERIFY2(page->missingButton()->text().contains(QStringLiteral("(1)")),
                 qPrintable(page->missingButton()->text()));
        page->missingButton()->click();
        SheetFrame *opened = window->uiPort().openedSheet(QStringLiteral("missing_machines"));
        QVERIFY(opened);
        auto *sheet = qobject_cast<MissingMachinesSheet *>(opened->content());
        QVERIFY(sheet);
        QCOMPARE(sheet->list()->rowCount(), 1);
        // Sheet columns as checked: 0 address, 1 dna, 4 worker.
        QCOMPARE(sheet->list()->item(0, 0)->text(), base + ".200");
        QCOMPARE(sheet->list()->item(0, 1)->text(), QStringLiteral("DNA-GONE"));
        QCOMPARE(sheet->list()->item(0, 4)->text(), QStringLiteral("acct.DNA-GONE"));
        QVERIFY2(sheet->replaced()->text().contains(base + ".1"), qPrintable(sheet->replaced()->text()));
        window->uiPort().closeSheet(QStringLiteral("missing_machines"));
        QTRY_VERIFY(!window->uiPort().isSheetOpen(QStringLiteral("missing_machines")));
    }

    // The pages and "Total" are those of the rows the search selects; a page past them does not exist.
    void pagerFollowsTheSearch() {
        MachineLogDao *machines = DbService::to()->machineDao.get();
        machines->cleanMachineLog();
        QList<MachineLogModel> records;
        for (int i = 0; i < 1200; ++i) { // stored only: nothing is sent to these addresses
            MachineLogModel m;
            m.placeId = PlaceService::to()->currentPlaceId();
            // i / 100 and i % 100 give third octets 0 to 11 with hosts 0 to 99 each; for example i
            // = 1234 is not reached, while i = 1199 gives 127.250.11.99.
            m.ip = QStringLiteral("127.250.%1.%2").arg(i / 100).arg(i % 100);
            m.dna = QStringLiteral("pager-%1").arg(i);
            records << m;
        }
        machines->saveBatchMachineLog(records);
        const auto totalText = [&] {
            for (const QLabel *label : page->pager()->findChildren<QLabel *>())
                if (label->text().startsWith(QStringLiteral("Total: ")))
                    return label->text();
            return QString();
        };
        const auto search = [&](const QString &text) {
            page->search()->setText(text);
            emit page->search()->field()->returnPressed();
        };
        search(QString());
        // 1200 rows fill three pages.
        QCOMPARE(page->pager()->pageCount(), 3);
        QCOMPARE(totalText(), QStringLiteral("Total: 1200"));

        // A single term without commas matches by prefix: third octets 1, 10 and 11, 100 hosts
        // each, so 300 rows on one page.
        search(QStringLiteral("127.250.1")); // 127.250.1.x, 127.250.10.x and 127.250.11.x
        QCOMPARE(page->pager()->pageCount(), 1);
        QCOMPARE(totalText(), QStringLiteral("Total: 300"));
        QCOMPARE(model()->rowCount(), 300);
        // Index 1 is page 2. The index is kept, yet the rows shown are still the 300 of the only
        // page.
        controller->onPageNavigationEnd(1); // page 2 of a one-page result
        QCOMPARE(controller->table().pageIndex(), 1);
        QCOMPARE(model()->rowCount(), 300);

        // With commas, the match is exact even with a blank after the comma: 2 rows.
        search(QStringLiteral("127.250.0.5, 127.250.0.77"));
        QCOMPARE(totalText(), QStringLiteral("Total: 2"));
        QCOMPARE(model()->rowCount(), 2);
        search(QString());
        QCOMPARE(totalText(), QStringLiteral("Total: 1200"));
        // Leaves the store empty and the table refreshed for whatever runs next.
        machines->cleanMachineLog();
        controller->refreshDataSource();
    }
};

// Creates the GUI application the widgets need and runs the slots of TestHomePage.
RIGWELL_GUI_TEST_MAIN(TestHomePage)
#include "test_home_page.moc"
