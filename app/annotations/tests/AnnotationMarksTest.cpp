// The slider's marks on their own: entries merged per pixel column in the
// earliest entry's colour, hidden and out-of-range entries left out, the
// marks following the list's changes but not the phrase being spoken, laid
// out once for all the changes of one turn of the event loop, and the
// tooltip's texts.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include "annotations/Annotation.h"
#include "annotations/AnnotationListModel.h"
#include "annotations/AnnotationMarks.h"

namespace {

Annotation* note(const QString& text, qint64 ms, const QColor& color) {
    auto* entry = new Annotation;
    entry->setText(text);
    entry->setRawTime(ms);
    entry->setColor(color);
    return entry;
}

// Runs the lay-outs asked for so far, as the event loop's next turn would.
void turn() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// "x:time:entries" of each mark, once laid out.
QStringList marksOf(const AnnotationMarks& marks) {
    turn();
    QStringList result;
    for (int row = 0; row < marks.rowCount(); ++row) {
        const QModelIndex at = marks.index(row);
        result << QStringLiteral("%1:%2:%3")
                      .arg(marks.data(at, AnnotationMarks::XRole).toInt())
                      .arg(marks.data(at, AnnotationMarks::TimeValueRole).toLongLong())
                      .arg(marks.data(at, AnnotationMarks::EntriesRole).toInt());
    }
    return result;
}

} // namespace

class AnnotationMarksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mergesPerPixelAndLeavesOutHiddenAndOutOfRange() {
        AnnotationListModel list;
        AnnotationMarks marks;
        QAbstractItemModelTester tester(&marks);
        marks.setSource(&list);
        marks.setWidth(100.7);
        marks.setFrom(1000);
        marks.setTo(11000);
        Annotation* hidden = note("ukryta", 6000, Qt::blue);
        hidden->setHidden(true);
        // Listed out of time order, as a long statement's pieces may be.
        list.arrange({note("druga", 2040, Qt::green), note("pierwsza", 2000, Qt::red),
                      note("przed", 500, Qt::red), hidden, note("koniec", 11000, Qt::red),
                      note("po", 11001, Qt::red), note("start", 1000, Qt::yellow)});
        QCOMPARE(marksOf(marks), (QStringList{"0:1000:1", "10:2000:2", "100:11000:1"}));
        // The earliest entry of the column gives its colour.
        QCOMPARE(marks.data(marks.index(1), AnnotationMarks::ColorRole).value<QColor>(),
                 QColor(Qt::red));

        // Showing the file again brings its mark; hiding it takes it away.
        hidden->setHidden(false);
        list.entriesChanged(0, list.count() - 1, {AnnotationListModel::HiddenRole});
        QCOMPARE(marksOf(marks),
                 (QStringList{"0:1000:1", "10:2000:2", "50:6000:1", "100:11000:1"}));

        // The phrase being spoken moves no mark: the slider's items stay.
        QSignalSpy resets(&marks, &QAbstractItemModel::modelReset);
        list.entriesChanged(0, list.count() - 1,
                            {AnnotationListModel::TextRole, AnnotationListModel::HighlightedRole});
        // A change of the list that leaves every mark where it was neither.
        list.entriesChanged(0, list.count() - 1, {AnnotationListModel::ColorRole});
        turn();
        QCOMPARE(resets.count(), 0);

        // A narrower groove or another range lays them out again.
        marks.setWidth(10);
        QCOMPARE(marksOf(marks), (QStringList{"0:1000:1", "1:2000:2", "5:6000:1", "10:11000:1"}));
        marks.setTo(1000);
        turn();
        QCOMPARE(marks.count(), 0);
        marks.setTo(11000);
        turn();
        QCOMPARE(marks.count(), 4);
        list.clear();
        turn();
        QCOMPARE(marks.count(), 0);
    }

    void changesOfOneTurnAreLaidOutOnce() {
        AnnotationListModel list;
        list.arrange({note("pierwsza", 2000, Qt::red), note("druga", 4000, Qt::red)});
        AnnotationMarks marks;
        marks.setSource(&list);
        marks.setFrom(0);
        marks.setTo(10000);
        marks.setWidth(100);
        QSignalSpy resets(&marks, &QAbstractItemModel::modelReset);
        QCOMPARE(marks.count(), 0);
        turn();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(marksOf(marks), (QStringList{"20:2000:1", "40:4000:1"}));

        // A resize, a new range and two changes of the list: one lay-out,
        // after the turn, of their end state.
        marks.setWidth(50);
        marks.setTo(20000);
        Annotation* moved = list.entries().at(1);
        moved->setRawTime(8000);
        list.entriesChanged(1, 1, {AnnotationListModel::TimeValueRole});
        list.arrange({note("trzecia", 6000, Qt::red), note("pierwsza", 2000, Qt::red)});
        QCOMPARE(resets.count(), 1);
        QCOMPARE(marksOf(marks), (QStringList{"5:2000:1", "15:6000:1"}));
        QCOMPARE(resets.count(), 2);
    }

    void tenThousandStatementsMakeAtMostOneMarkPerPixel() {
        AnnotationListModel list;
        QList<Annotation*> entries;
        for (int i = 0; i < 10000; ++i) {
            entries << note(QStringLiteral("wpis %1").arg(i), qint64(i) * 360, Qt::red);
        }
        list.arrange(entries);
        AnnotationMarks marks;
        marks.setFrom(0);
        marks.setTo(3600000);
        marks.setWidth(800);
        marks.setSource(&list);
        turn();
        QCOMPARE(marks.count(), 801);
        int total = 0;
        for (int row = 0; row < marks.count(); ++row) {
            total += marks.data(marks.index(row), AnnotationMarks::EntriesRole).toInt();
        }
        QCOMPARE(total, 10000);
    }

    void toolTipNamesTheMarkOrTheTimeUnderThePointer() {
        AnnotationListModel list;
        list.arrange({note("Świadek zeznaje, że widział oskarżonego przed sądem tamtego dnia",
                           65000, Qt::red),
                      note("drugi", 65400, Qt::red)});
        AnnotationMarks marks;
        marks.setSource(&list);
        marks.setFrom(0);
        marks.setTo(1000000);
        marks.setWidth(1000);
        turn();
        const QString first = QStringLiteral("00:01:05 Świadek zeznaje, że widział oskarżonego "
                                             "przed sądem tamtego") +
                              QChar(0x2026) + QStringLiteral(" (+1)");
        QCOMPARE(marks.toolTipAt(67, 4), first);
        QCOMPARE(marks.toolTipAt(61, 4), first);
        QCOMPARE(marks.toolTipAt(60, 4), QStringLiteral("00:01:00"));
        QCOMPARE(marks.toolTipAt(500, 4), QStringLiteral("00:08:20"));
        QCOMPARE(marks.timeNear(68, 4), 65000.0);
        QCOMPARE(marks.timeNear(200, 4), -1.0);
        // Past either end the pointer's time stays within the recording.
        QCOMPARE(marks.timeAt(-20), qint64(0));
        QCOMPARE(marks.timeAt(2000), qint64(1000000));
    }

    void firstWordsCutLongTexts() {
        const QString ellipsis(QChar(0x2026));
        QCOMPARE(AnnotationMarks::firstWords(QStringLiteral("  krótka\nnotatka ")),
                 QStringLiteral("krótka notatka"));
        QCOMPARE(AnnotationMarks::firstWords(QString(70, QLatin1Char('x'))),
                 QString(60, QLatin1Char('x')) + ellipsis);
        // Never half of a character outside the basic plane.
        const QString emoji =
            QString(59, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80yy");
        QCOMPARE(AnnotationMarks::firstWords(emoji), QString(59, QLatin1Char('x')) + ellipsis);
    }
};

QTEST_GUILESS_MAIN(AnnotationMarksTest)
#include "AnnotationMarksTest.moc"
