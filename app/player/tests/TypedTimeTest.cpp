// Times typed into the go-to box.
#include <QtTest>

#include "player/TypedTime.h"

class TypedTimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Up to three colon-separated parts are read as h:m:s, m:s or s. For example, 1:02:03 gives
    // 3600000 + 120000 + 3000 = 3723000. Hours have no upper bound, but minutes and seconds must
    // stay below 60. Only the last part may hold a fraction, written with a dot or a comma, and it
    // is rounded to whole ms: 0.0006 s gives 1. Any rejected text yields -1, including empty text,
    // a sign, letters, a fourth part, an empty part or digits that overflow.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("hh:mm:ss") << "01:02:03" << qint64(3723000);
        QTest::newRow("single-digit hours") << "1:02:03" << qint64(3723000);
        QTest::newRow("mm:ss") << "12:34" << qint64(754000);
        QTest::newRow("seconds") << "75" << qint64(75000);
        QTest::newRow("fraction with a dot") << "1:02:03.5" << qint64(3723500);
        QTest::newRow("fraction with a comma") << "62,25" << qint64(62250);
        QTest::newRow("fraction rounded to ms") << "0.0006" << qint64(1);
        QTest::newRow("spaces around") << "  00:10 " << qint64(10000);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("hours beyond a day") << "30:00:00" << qint64(108000000);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("minutes of 60") << "1:60:00" << qint64(-1);
        QTest::newRow("seconds of 60") << "5:60" << qint64(-1);
        QTest::newRow("negative") << "-5" << qint64(-1);
        QTest::newRow("letters") << "10s" << qint64(-1);
        QTest::newRow("four parts") << "1:2:3:4" << qint64(-1);
        QTest::newRow("fraction not last") << "1.5:00" << qint64(-1);
        QTest::newRow("empty part") << "1::00" << qint64(-1);
        QTest::newRow("overflowing digits") << "99999999999999999999" << qint64(-1);
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        // parse is static, so the test needs no application object.
        QCOMPARE(TypedTime::parse(text), ms);
    }
};

QTEST_APPLESS_MAIN(TypedTimeTest)
#include "TypedTimeTest.moc"
