// The program's time texts: the clock with and without milliseconds, the
// "PT" durations of the files read and written, and the ISO 8601 durations of
// transcript details.
#include <QtTest>

#include "timetext/TimeText.h"

// Data-driven tests: each test slot runs once per row of its _data slot, reading the columns by
// name with QFETCH and QTEST.
class TimeTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty withMs, as in the -1 row, means clockWithMs is not checked for that row.
    void clock_data() {
        QTest::addColumn<qlonglong>("ms");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("withMs");
        // An unknown time (-1) shows as the start; no entry has one.
        QTest::newRow("unknown") << -1LL << "00:00:00" << QString();
        QTest::newRow("zero") << 0LL << "00:00:00"
                              << "00:00:00.000";
        QTest::newRow("truncated") << 999LL << "00:00:00"
                                   << "00:00:00.999";
        QTest::newRow("1h 2min 3s") << 3723000LL << "01:02:03"
                                    << "01:02:03.000";
        QTest::newRow("all fields") << 3723004LL << "01:02:03"
                                    << "01:02:03.004";
        // 100 h plus 59999 ms: the hours pass 24 without wrapping, and the 999 ms are cut from the
        // clock but kept after the point.
        QTest::newRow("past a day") << 100LL * 3600000 + 59999 << "100:00:59"
                                    << "100:00:59.999";
    }
    void clock() {
        QFETCH(qlonglong, ms);
        QFETCH(QString, withMs);
        QTEST(TimeText::clock(ms), "text");
        if (!withMs.isEmpty()) {
            QCOMPARE(TimeText::clockWithMs(ms), withMs);
        }
    }

    void durationMs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");
        // warns marks rows where durationMs must log its "PT" warning; readable is what
        // isReadableDuration should answer for the same text.
        QTest::addColumn<bool>("warns");
        QTest::addColumn<bool>("readable");
        QTest::newRow("hours and minutes") << "PT1H30M" << qint64(5400000) << false << true;
        QTest::newRow("seconds only") << "PT90S" << qint64(90000) << false << true;
        QTest::newRow("fraction") << "PT0.5S" << qint64(500) << false << true;
        // 1.005 is stored just below itself in binary; the rounding to whole microseconds in
        // durationMs still yields 1005 ms.
        QTest::newRow("fraction just below in binary")
            << "PT1.005S" << qint64(1005) << false << true;
        QTest::newRow("all three") << "PT1H2M3S" << qint64(3723000) << false << true;
        QTest::newRow("zero") << "PT" << qint64(0) << false << true;
        // The unparsed seconds count as absent, and no warning comes because the text does begin
        // with "PT".
        QTest::newRow("comma is no decimal point") << "PT1,5S" << qint64(0) << false << false;
        QTest::newRow("day part") << "P1DT2H" << qint64(0) << true << false;
        QTest::newRow("empty") << "" << qint64(0) << true << false;
        QTest::newRow("lower case") << "pt5S" << qint64(0) << true << false;
        QTest::newRow("negative part") << "PT-5S" << qint64(0) << false << false;
        QTest::newRow("letters") << "PTabc" << qint64(0) << false << false;
        // Beyond any recording: counted as absent, not overflowed.
        QTest::newRow("hours too large")
            << "PT9223372036854775807H1S" << qint64(1000) << false << false;
        // 1e300 parses as a double but far exceeds the cap, so the seconds count as absent.
        QTest::newRow("seconds too large") << "PT1e300S" << qint64(0) << false << false;
    }
    void durationMs() {
        QFETCH(QString, text);
        QFETCH(bool, warns);
        if (warns) {
            // Registered before the call: QtTest keeps the expected warning out of the log and
            // fails the row if it does not come.
            QTest::ignoreMessage(QtWarningMsg,
                                 "timespan_to_ms parser error: strings doesn't start with 'PT'");
        }
        QTEST(TimeText::durationMs(text), "ms");
        // Both parsers run on every row, so each row fixes both the value read and whether the
        // text counts as readable.
        QTEST(TimeText::isReadableDuration(text), "readable");
    }

    void duration_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "PT";
        QTest::newRow("all three") << qint64(3723000) << "PT1H2M3S";
        QTest::newRow("minutes and seconds") << qint64(65000) << "PT1M5S";
        QTest::newRow("hour only") << qint64(3600000) << "PT1H";
        QTest::newRow("ms dropped") << qint64(1999) << "PT1S";
        QTest::newRow("100 hours") << qint64(360000000) << "PT100H";
    }
    void duration() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(TimeText::duration(ms), text);
        // Round trip: reading the written text back gives the time cut to whole seconds, e.g. 1999
        // ms gives "PT1S" and that gives 1000.
        QCOMPARE(TimeText::durationMs(text), ms / 1000 * 1000);
    }

    void isoDurationSeconds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        QTest::newRow("hours and minutes") << "PT1H30M" << 5400.0;
        QTest::newRow("decimal comma") << "PT1,5S" << 1.5;
        // One day of 86400 s plus two hours of 3600 s: 93600.
        QTest::newRow("day and hours") << "P1DT2H" << 93600.0;
        QTest::newRow("year") << "P1Y" << 31556952.0;
        // Before "T", M means months, not minutes.
        QTest::newRow("month") << "P1M" << 2629746.0;
        QTest::newRow("minute") << "PT1M" << 60.0;
        QTest::newRow("T alone") << "PT" << 0.0;
        // "1.2.3" fails to parse, so the whole duration is 0.
        QTest::newRow("two decimal points") << "PT1.2.3S" << 0.0;
        QTest::newRow("no duration") << "12:00" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void isoDurationSeconds() {
        QFETCH(QString, text);
        QTEST(TimeText::isoDurationSeconds(text), "seconds");
    }

    // Times typed into the go-to box.
    void typedMs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("hh:mm:ss") << "01:02:03" << qint64(3723000);
        QTest::newRow("single-digit hours") << "1:02:03" << qint64(3723000);
        QTest::newRow("mm:ss") << "12:34" << qint64(754000);
        // A bare number is seconds and is not bounded by 60.
        QTest::newRow("seconds") << "75" << qint64(75000);
        QTest::newRow("fraction with a dot") << "1:02:03.5" << qint64(3723500);
        QTest::newRow("fraction with a comma") << "62,25" << qint64(62250);
        // 0.6 ms rounds to 1.
        QTest::newRow("fraction rounded to ms") << "0.0006" << qint64(1);
        QTest::newRow("spaces around") << "  00:10 " << qint64(10000);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("hours beyond a day") << "30:00:00" << qint64(108000000);
        QTest::newRow("empty") << "" << qint64(-1);
        // Minutes after hours and seconds after minutes must be below 60.
        QTest::newRow("minutes of 60") << "1:60:00" << qint64(-1);
        QTest::newRow("seconds of 60") << "5:60" << qint64(-1);
        QTest::newRow("negative") << "-5" << qint64(-1);
        QTest::newRow("letters") << "10s" << qint64(-1);
        QTest::newRow("four parts") << "1:2:3:4" << qint64(-1);
        // Only the last part may carry a fraction.
        QTest::newRow("fraction not last") << "1.5:00" << qint64(-1);
        QTest::newRow("empty part") << "1::00" << qint64(-1);
        // Too many digits for toLongLong: rejected with -1, not wrapped.
        QTest::newRow("overflowing digits") << "99999999999999999999" << qint64(-1);
    }
    void typedMs() {
        QFETCH(QString, text);
        QTEST(TimeText::typedMs(text), "ms");
    }
};

// Runs the tests under a QCoreApplication without a GUI; the moc output below is included because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TimeTextTest)
#include "TimeTextTest.moc"
