// The list model on its own: rows inserted, removed and moved in as few
// steps as the change needs (checked by Qt's model tester, and by persistent
// indexes that stay on their entries), the roles a row shows, the search's
// marks touching only the rows whose marks change, and the expanded notes.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "annotations/Annotation.h"
#include "annotations/AnnotationListModel.h"
#include "transcripts/Transcript.h"

namespace {

// A bare note with its text and raw time in ms. The tests never delete these entries, because the
// model they are arranged into takes them over.
Annotation* note(const QString& text, qint64 ms) {
    auto* entry = new Annotation;
    entry->setText(text);
    entry->setRawTime(ms);
    return entry;
}

// The TextRole of each row, top to bottom, so that a test can compare the model's order.
QStringList texts(const AnnotationListModel& model) {
    QStringList result;
    for (int row = 0; row < model.count(); ++row) {
        result << model.data(model.index(row), AnnotationListModel::TextRole).toString();
    }
    return result;
}

// "first-last" of each signal's rows.
QStringList ranges(const QSignalSpy& spy) {
    // rowsInserted and rowsRemoved carry (parent, first, last), so arguments 1 and 2 are the row
    // range.
    QStringList result;
    for (const QList<QVariant>& signal : spy) {
        result << QStringLiteral("%1-%2").arg(signal.at(1).toInt()).arg(signal.at(2).toInt());
    }
    return result;
}

} // namespace

class AnnotationListModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arrangeTakesTheFewestSteps() {
        AnnotationListModel model;
        // The tester checks the model's consistency after each of its signals and fails the test
        // through QtTest.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // This counts emissions over the whole test: 0→3, 3→6 and 6→3 rows, then clear, give 4;
        // the move and the change keep 3 rows and emit nothing.
        QSignalSpy count(&model, &AnnotationListModel::countChanged);

        Annotation* a = note(QStringLiteral("a"), 1000);
        Annotation* b = note(QStringLiteral("b"), 2000);
        Annotation* c = note(QStringLiteral("c"), 3000);
        // Arranged into an empty model, all three entries arrive in one insertion of rows 0 to 2.
        model.arrange({a, b, c});
        QCOMPARE(ranges(inserted), QStringList{QStringLiteral("0-2")});
        QCOMPARE(count.count(), 1);
        // A persistent index on b follows b through every later insertion, removal and move.
        const QPersistentModelIndex atB = model.index(1);

        // Two new entries between a and b, one after c: two insertions.
        Annotation* x = note(QStringLiteral("x"), 1100);
        Annotation* y = note(QStringLiteral("y"), 1200);
        Annotation* z = note(QStringLiteral("z"), 4000);
        inserted.clear();
        model.arrange({a, x, y, b, c, z});
        // x and y are neighbours, so they form one range, 1-2; z, after c, lands at row 5.
        QCOMPARE(ranges(inserted), (QStringList{QStringLiteral("1-2"), QStringLiteral("5-5")}));
        QCOMPARE(texts(model), (QStringList{"a", "x", "y", "b", "c", "z"}));
        // The two rows inserted above b push it from row 1 to row 3.
        QCOMPARE(atB.row(), 3);

        // Removals: one step per run of neighbouring rows.
        model.arrange({a, b, z});
        // From a,x,y,b,c,z, row 4 (c) is removed before rows 1-2 (x,y): going bottom first keeps
        // the upper row numbers valid until their own removal.
        QCOMPARE(ranges(removed), (QStringList{QStringLiteral("4-4"), QStringLiteral("1-2")}));
        QCOMPARE(atB.row(), 1);
        QCOMPARE(model.rowOf(b), 1);

        // An entry out of place moves; the others stay.
        model.arrange({z, a, b});
        // Only z moves, from row 2 to row 0; a and b slide down one row, so b is now at row 2.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(texts(model), (QStringList{"z", "a", "b"}));
        QCOMPARE(atB.row(), 2);

        // Entries told changed are signalled with every role.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The order is unchanged, so nothing moves, and naming a as changed gives one dataChanged,
        // on its row 1.
        model.arrange({z, a, b}, {a});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        // An empty roles vector in dataChanged means that every role of the row may have changed.
        QVERIFY(changed.at(0).at(2).value<QVector<int>>().isEmpty());

        // Clear removes the rows instead of resetting the model, which still invalidates the
        // persistent index.
        model.clear();
        QCOMPARE(model.count(), 0);
        QVERIFY(!atB.isValid());
        QCOMPARE(reset.count(), 0);
        QCOMPARE(count.count(), 4);
    }

    void rolesOfARow() {
        AnnotationListModel model;
        Annotation* protocol = note(QStringLiteral("Sąd <b>"), 3723004);
        protocol->setProtocol(true);
        protocol->setCustom(true);
        // The shift is added to the raw time: 3723004 + 1000 = 3724004 ms, that is 1 h, 2 min, 4 s
        // and 4 ms, which gives "01:02:04.004" and, without the ms, "01:02:04".
        protocol->setTimeShift(1000);
        protocol->setColor(QColor(1, 2, 3));
        auto statement = std::make_unique<Transcript>();
        statement->setRole(QStringLiteral("Sędzia"));
        // The phrase holds a line break, which plainText turns into a space after the role and ":
        // ".
        statement->addPhrase({QStringLiteral("Proszę\nwstać"), 360000000});
        auto* transcript = new Annotation(std::move(statement));
        // 360000000 ms is 100 hours, more than the two hour digits of the usual clock.
        transcript->setRawTime(360000000);
        model.arrange({protocol, transcript});

        const QVariantMap first = model.get(0);
        QCOMPARE(first.value("text").toString(), QStringLiteral("Sąd <b>"));
        QCOMPARE(first.value("timeValue").toLongLong(), 3724004);
        QCOMPARE(first.value("timeString").toString(), QStringLiteral("01:02:04.004"));
        QCOMPARE(first.value("clockString").toString(), QStringLiteral("01:02:04"));
        QCOMPARE(first.value("kind").toString(), QStringLiteral("protocol"));
        QCOMPARE(first.value("type").toInt(), int(Annotation::TYPE_ANNOTATION));
        QCOMPARE(first.value("protocol").toBool(), true);
        QCOMPARE(first.value("custom").toBool(), true);
        QCOMPARE(first.value("system").toBool(), false);
        QCOMPARE(first.value("color").value<QColor>(), QColor(1, 2, 3));
        QCOMPARE(first.value("hidden").toBool(), false);
        QCOMPARE(first.value("highlighted").toBool(), false);
        QCOMPARE(first.value("fileName").toString(), QString());

        const QVariantMap second = model.get(1);
        QCOMPARE(second.value("kind").toString(), QStringLiteral("transcript"));
        QCOMPARE(second.value("type").toInt(), int(Annotation::TYPE_TRANSCRIPT));
        // The full clock, never cut after it is made: 100 hours keep their digits.
        QCOMPARE(second.value("clockString").toString(), QStringLiteral("100:00:00"));
        QCOMPARE(second.value("plainText").toString(), QStringLiteral("Sędzia:   Proszę wstać"));
        // A row past the end gives an empty map rather than failing.
        QVERIFY(model.get(2).isEmpty());
        // get() returns one key per role name, so every role is exposed to the view.
        QCOMPARE(model.roleNames().size(), first.size());
    }

    void searchMarksTouchOnlyTheirRows() {
        AnnotationListModel model;
        QList<Annotation*> entries;
        for (int i = 0; i < 6; ++i) {
            entries << note(QString::number(i), i * 1000);
        }
        model.arrange(entries);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Three marked rows give two signals, because rows 1 and 2 are neighbours and share one.
        model.setSearchMarks({1, 2, 4}, -1);
        QCOMPARE(changed.count(), 2);
        changed.clear();
        // Only the current match changes, so only row 2 is signalled.
        model.setSearchMarks({1, 2, 4}, 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
        QCOMPARE(model.currentMatchRow(), 2);
        changed.clear();
        // Row 1 loses its mark, rows 2 and 4 swap the current one.
        model.setSearchMarks({2, 4}, 4);
        // Rows 1 and 2 (mark lost, current lost) share one signal, and row 4 (current gained) gets
        // the other.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(model.data(model.index(1), AnnotationListModel::MatchedRole), QVariant(false));
        QCOMPARE(model.data(model.index(4), AnnotationListModel::CurrentRole), QVariant(true));
        // The match gone to follows its entry and goes with it.
        model.arrange({entries.at(0), entries.at(2), entries.at(3), entries.at(4)});
        QCOMPARE(model.currentMatchRow(), 3);
        // Removing the current entry leaves no current match, -1.
        model.arrange({entries.at(0)});
        QCOMPARE(model.currentMatchRow(), -1);
    }

    void anExpandedEntryStaysExpandedWhereverItMoves() {
        AnnotationListModel model;
        Annotation* first = note(QStringLiteral("a"), 1000);
        Annotation* second = note(QStringLiteral("b"), 2000);
        model.arrange({first, second});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A repeated call with the same state and a row out of range (7) both emit nothing, so
        // only the first call signals, and only ExpandedRole.
        model.setExpanded(1, true);
        model.setExpanded(1, true);
        model.setExpanded(7, true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(),
                 QVector<int>{AnnotationListModel::ExpandedRole});
        // Moved above the other, it is still shown whole; the other is not.
        model.arrange({second, first});
        // Expansion belongs to the entry, not to the row, so it follows first to row 0.
        QCOMPARE(model.get(0).value(QStringLiteral("expanded")), QVariant(true));
        QCOMPARE(model.get(1).value(QStringLiteral("expanded")), QVariant(false));
        // Turned off at the row where the entry now sits.
        model.setExpanded(0, false);
        QCOMPARE(model.get(0).value(QStringLiteral("expanded")), QVariant(false));
    }
};

// Runs every private slot as a test under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(AnnotationListModelTest)
#include "AnnotationListModelTest.moc"
