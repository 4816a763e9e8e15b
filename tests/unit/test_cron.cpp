/*
 * Checks the cron expression parser and its search for the next due time against fixed dates, and
 * the scheduler that calls a job on those due times. Each data row pairs an expression with a
 * start time and the next due time expected after it, counted from a Monday; an empty expected
 * text means the time never comes. The scheduler tests run on the real clock and event loop. The
 * job receives a Done function that ends its run, and the scheduler keeps busy and pending state
 * between due times. close() ends further runs, and setClock, called before start(), replaces the
 * time source.
 */
#include "app/cron_expression.h"
#include "app/cron_scheduler.h"
#include "test_env.h"

// The cron-style time table of the schedules and the monitoring job, and the scheduler that runs on it.
class TestCron : public QObject {
    Q_OBJECT

    static QDateTime at(const QString &text) {
        // Reads the fixed format in local time; a text that does not match gives an invalid
        // QDateTime.
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

private slots:
    void nextDueTime_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");
        // 2026-03-02 is a Monday.
        QTest::newRow("every 30 s") << "*/30 * * * * *"
                                    << "2026-03-02 10:00:29"
                                    << "2026-03-02 10:00:30";
        // The search is strictly after the start: a start that is itself due moves on to the next
        // due time, 30 s later.
        QTest::newRow("every 30 s, on a due time") << "*/30 * * * * *"
                                                   << "2026-03-02 10:00:30"
                                                   << "2026-03-02 10:01:00";
        // Six fields put seconds first, so at 10:00:17 the next second 17 is one minute later.
        QTest::newRow("second 17 of every minute") << "17 */1 * * * *"
                                                   << "2026-03-02 10:00:17"
                                                   << "2026-03-02 10:01:17";
        // Minute steps count from 0 within each hour (0, 7, …, 56), so after 10:56:05 comes
        // 11:00:05, not 11:03:05.
        QTest::newRow("every 7 minutes restarts at the hour") << "5 */7 * * * *"
                                                              << "2026-03-02 10:56:05"
                                                              << "2026-03-02 11:00:05";
        // Five fields begin at the minute, and the second is 0.
        QTest::newRow("five fields: minute 20 of every hour") << "20 */1 * * *"
                                                              << "2026-03-02 10:20:00"
                                                              << "2026-03-02 11:20:00";
        // Due hours are 0, 5, 10, 15 and 20, so after 21:00 the next one is midnight of the
        // following day.
        QTest::newRow("every 5 hours at minute 0") << "0 */5 * * *"
                                                   << "2026-03-02 21:00:00"
                                                   << "2026-03-03 00:00:00";
        // Weekdays 1 and 5 are Monday and Friday, so from Monday 07:05 the next due time is
        // Friday, 03-06.
        QTest::newRow("list of weekdays") << "5 7 * * 1,5"
                                          << "2026-03-02 07:05:00"
                                          << "2026-03-06 07:05:00";
        QTest::newRow("schedule: across midnight") << "5 7 * * *"
                                                   << "2026-03-02 23:59:30"
                                                   << "2026-03-03 07:05:00";
        // From Friday 23:00 the next listed weekday is the Monday after the weekend.
        QTest::newRow("schedule: across the week end") << "0 23 * * 1,5"
                                                       << "2026-03-06 23:00:00"
                                                       << "2026-03-09 23:00:00";
        // From Saturday noon, 7 counts as Sunday, so 03-08 00:30 comes before Monday.
        QTest::newRow("schedule: Sunday as 7, then Monday") << "30 0 * * 1,7"
                                                            << "2026-03-07 12:00:00"
                                                            << "2026-03-08 00:30:00";
        QTest::newRow("7 is Sunday") << "0 8 * * 7"
                                     << "2026-03-02 09:00:00"
                                     << "2026-03-08 08:00:00";
        QTest::newRow("0 is Sunday") << "0 8 * * 0"
                                     << "2026-03-02 09:00:00"
                                     << "2026-03-08 08:00:00";
        // When both the day of month and the weekday are limited, a date that matches either one
        // is due: Wednesday 03-04 comes before the 10th.
        QTest::newRow("day and weekday: either") << "0 0 10 * 3"
                                                 << "2026-03-02 00:00:00"
                                                 << "2026-03-04 00:00:00";
        // April has no 31st, so after 03-31 the next due time is 05-31.
        QTest::newRow("31st skips short months") << "0 0 31 * *"
                                                 << "2026-03-31 00:00:00"
                                                 << "2026-05-31 00:00:00";
        // 2027 is not a leap year, so the next 29 February falls in 2028.
        QTest::newRow("29 February in a leap year") << "0 12 29 2 *"
                                                    << "2026-03-01 00:00:00"
                                                    << "2028-02-29 12:00:00";
        QTest::newRow("end of year") << "59 23 31 12 *"
                                     << "2026-12-31 23:59:00"
                                     << "2027-12-31 23:59:00";
        // The expression parses but can never match, so next() gives an invalid time.
        QTest::newRow("31 February never comes") << "0 0 31 2 *"
                                                 << "2026-03-02 00:00:00"
                                                 << "";
    }
    void nextDueTime() {
        QFETCH(QString, expression);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        QString error;
        // The error text is printed when a row's expression is refused, so a bad fixture fails
        // here and not in the comparison.
        const std::optional<CronExpression> cron = CronExpression::parse(expression, &error);
        QVERIFY2(cron, qPrintable(error));
        const QDateTime next = cron->next(at(after));
        // An invalid result becomes an empty string, so the row that never comes can compare
        // against its empty expected text.
        QCOMPARE(next.isValid() ? next.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(), expected);
    }

    // Each row breaks one rule: five or six fields; second 0-59, hour 0-23, day 1-31, month 1-12,
    // weekday 0-7; a step above 0; no empty list items; digits only, with no sign.
    void refusesWhatIsNotAnExpression_data() {
        QTest::addColumn<QString>("expression");
        QTest::newRow("empty") << "";
        QTest::newRow("four fields") << "* * * *";
        QTest::newRow("seven fields") << "* * * * * * *";
        QTest::newRow("second 60") << "60 * * * * *";
        QTest::newRow("hour 24") << "0 24 * * *";
        QTest::newRow("day 0") << "0 0 0 * *";
        QTest::newRow("month 13") << "0 0 1 13 *";
        QTest::newRow("weekday 8") << "0 0 * * 8";
        QTest::newRow("step 0") << "*/0 * * * *";
        QTest::newRow("negative") << "-1 * * * *";
        QTest::newRow("empty list item") << "1,,2 * * * *";
        QTest::newRow("not a number") << "a * * * *";
        QTest::newRow("signed number") << "+5 * * * *";
        QTest::newRow("signed step") << "*/+5 * * * *";
    }
    void refusesWhatIsNotAnExpression() {
        QFETCH(QString, expression);
        QString error;
        QVERIFY(!CronExpression::parse(expression, &error));
        // A refused expression must also say why through the error text.
        QVERIFY(!error.isEmpty());
    }

    // A real timer on a seconds field: runs come at whole seconds, one after the other.
    void runsAtEachDueSecond() {
        QList<QDateTime> runs;
        // Every second is due; the job records when it ran and ends its run at once with done().
        CronScheduler timed(*CronExpression::parse(QStringLiteral("* * * * * *")),
                            [&runs](const CronScheduler::Done &done) {
                                runs << QDateTime::currentDateTime();
                                done();
                            });
        timed.start();
        // 3.5 s leaves room for the wait until the first whole second and one more run after it.
        QTRY_VERIFY_WITH_TIMEOUT(runs.size() >= 2, 3500);
        // The first run starts less than 500 ms after a whole second, so runs are aimed at whole
        // seconds and not at an offset from start().
        QVERIFY(runs[0].time().msec() < 500);
        // Runs fall in consecutive seconds; the modulo covers second 59 followed by 0.
        QCOMPARE(runs[1].time().second(), (runs[0].time().second() + 1) % 60);
        timed.close();
        // After close() the count must stay frozen; the 1.3 s wait spans at least one more whole
        // second that must not fire.
        const qsizetype count = runs.size();
        QTest::qWait(1300);
        QCOMPARE(runs.size(), count);
        // A closed scheduler reports no next due time.
        QVERIFY(!timed.nextDue().isValid());
    }

    // Due times that come while a run is busy make one further run, started as soon as the busy one ends.
    void busyRunIsNotOverlapped() {
        int started = 0;
        CronScheduler::Done finishRun;
        CronScheduler scheduler(*CronExpression::parse(QStringLiteral("* * * * * *")),
                                [&](const CronScheduler::Done &done) {
                                    ++started;
                                    finishRun = done;
                                });
        scheduler.start();
        QTRY_COMPARE_WITH_TIMEOUT(started, 1, 1500);
        // The next due second arrives during the busy run and is remembered as pending rather than
        // started.
        QTRY_VERIFY_WITH_TIMEOUT(scheduler.hasPendingRun(), 1500);
        QTest::qWait(1100); // a second missed due time is not counted twice
        QCOMPARE(started, 1);
        finishRun();
        finishRun(); // a second call is nothing
        // Ending the run starts the pending one at once, well before the next due second; 200 ms
        // is the limit for that.
        QTRY_COMPARE_WITH_TIMEOUT(started, 2, 200);
        // The new run is busy, and starting it used up the pending run.
        QVERIFY(scheduler.isBusy());
        QVERIFY(!scheduler.hasPendingRun());

        // Closed while busy: the remembered run is forgotten and nothing starts again.
        QTRY_VERIFY_WITH_TIMEOUT(scheduler.hasPendingRun(), 1500);
        // Closing happens while a run is busy and another is pending; ending the busy run
        // afterwards must start nothing.
        scheduler.close();
        finishRun();
        QTest::qWait(1200);
        QCOMPARE(started, 2);
    }

    // The next due time follows the clock the scheduler is given.
    void followsItsClock() {
        QDateTime now = at(QStringLiteral("2026-03-02 10:00:05"));
        // Five fields: minute 30 of every second hour (0, 2, …, 10), so from 10:00:05 the due time
        // is 10:30:00 of the same hour.
        CronScheduler scheduler(*CronExpression::parse(QStringLiteral("30 */2 * * *")),
                                [](const CronScheduler::Done &) {});
        // The lambda reads now by reference; it is set before start(), which then works out
        // nextDue from this clock and not from the system time.
        scheduler.setClock([&now] { return now; });
        scheduler.start();
        QCOMPARE(scheduler.nextDue(), at(QStringLiteral("2026-03-02 10:30:00")));
    }
};

RIGWELL_TEST_MAIN(TestCron)
#include "test_cron.moc"
