// The panel's search over the list: what matches, the count text, Enter and
// Shift+Enter, the jump on a second Enter, the marks on the list's rows, and
// a changing list.
#include <QSignalSpy>
#include <QtTest>

#include "annotations/Annotation.h"
#include "annotations/AnnotationListModel.h"
#include "annotations/AnnotationSearch.h"

class AnnotationSearchTest : public QObject {
    Q_OBJECT

private:
    // A list of entries at 1 s, 2 s, ... with the given texts.
    static QList<Annotation*> entries(const QStringList& texts) {
        QList<Annotation*> list;
        for (int i = 0; i < texts.size(); ++i) {
            list.append(new Annotation);
            list.back()->setText(texts.at(i));
            // The times are 1000 ms apart, so a requested jump time names its row: row 0 is 1000
            // and row 3 is 4000.
            list.back()->setRawTime((i + 1) * 1000);
        }
        return list;
    }

    // Rows whose flag for the given role is true. This lets the marks on the list be compared with
    // the search's matches.
    static QList<int> marked(const AnnotationListModel& model, AnnotationListModel::Role role) {
        QList<int> rows;
        for (int row = 0; row < model.count(); ++row) {
            if (model.data(model.index(row), role).toBool()) {
                rows << row;
            }
        }
        return rows;
    }

private Q_SLOTS:
    // Case and Polish diacritics are ignored, and a query of several words must match as a phrase.
    // The count reads "0 z N" because no match is current before the first Enter. An empty or
    // blank query gives no count text at all.
    void matching_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("matches");
        QTest::addColumn<QString>("count");
        QTest::newRow("no query") << "" << QList<int>{} << "";
        QTest::newRow("blank query") << "   " << QList<int>{} << "";
        QTest::newRow("diacritics and case") << "sad" << QList<int>{0, 2} << "0 z 2";
        QTest::newRow("upper case") << "LAWNIK" << QList<int>{1} << "0 z 1";
        QTest::newRow("phrase") << "wzywa świadka" << QList<int>{0} << "0 z 1";
        QTest::newRow("nothing") << "prokurator" << QList<int>{} << "0 z 0";
    }
    void matching() {
        QFETCH(QString, query);
        QFETCH(QList<int>, matches);
        QFETCH(QString, count);
        AnnotationListModel model;
        model.arrange(
            entries({QStringLiteral("Sąd wzywa świadka"), QStringLiteral("Pytanie ławnika"),
                     QStringLiteral("SAD"), QStringLiteral("Przerwa")}));
        AnnotationSearch search;
        search.setModel(&model);
        search.setQuery(query);
        QCOMPARE(search.matches(), matches);
        QCOMPARE(search.countText(), count);
        QCOMPARE(search.currentIndex(), -1);
        QCOMPARE(marked(model, AnnotationListModel::MatchedRole), matches);
    }

    // currentIndex is a row of the list, not a position in matches. Here the matches are rows 0, 2
    // and 3.
    void enterGoesOnAndJumpsOnTheSecondPress() {
        AnnotationListModel model;
        model.arrange(entries({QStringLiteral("sąd"), QStringLiteral("x"), QStringLiteral("Sąd"),
                               QStringLiteral("SĄD")}));
        AnnotationSearch search;
        search.setModel(&model);
        search.setQuery(QStringLiteral("sad"));
        QSignalSpy jumps(&search, &AnnotationSearch::jumpRequested);

        // The first Enter only selects the first match. Its count is one-based, here "1 z 3".
        search.enter(false);
        QCOMPARE(search.currentIndex(), 0);
        QCOMPARE(search.countText(), QStringLiteral("1 z 3"));
        QCOMPARE(marked(model, AnnotationListModel::CurrentRole), QList<int>{0});
        QCOMPARE(jumps.count(), 0);
        // Enter on a match that the previous press has just reached asks for a jump to its time
        // and stays on it.
        search.enter(false);
        QCOMPARE(jumps.count(), 1);
        QCOMPARE(jumps.at(0).at(0).toLongLong(), 1000);
        QCOMPARE(search.currentIndex(), 0);
        // After a jump, Enter moves on to the next match.
        search.enter(false);
        QCOMPARE(search.currentIndex(), 2);
        search.enter(true);
        QCOMPARE(search.currentIndex(), 0);
        // Shift+Enter steps back and wraps from the first match to the last one, here row 3. It
        // never jumps.
        search.enter(true);
        QCOMPARE(search.currentIndex(), 3);
        QCOMPARE(search.countText(), QStringLiteral("3 z 3"));
        QCOMPARE(marked(model, AnnotationListModel::CurrentRole), QList<int>{3});
        // The previous press reached row 3, so this Enter jumps to 4000 ms. The next Enter wraps
        // forward to row 0.
        search.enter(false);
        QCOMPARE(jumps.count(), 2);
        QCOMPARE(jumps.at(1).at(0).toLongLong(), 4000);
        search.enter(false);
        QCOMPARE(search.currentIndex(), 0);
    }

    void aChangingListKeepsTheCurrentMatch() {
        AnnotationListModel model;
        const QList<Annotation*> list =
            entries({QStringLiteral("sąd"), QStringLiteral("x"), QStringLiteral("Sąd")});
        model.arrange(list);
        AnnotationSearch search;
        search.setModel(&model);
        search.setQuery(QStringLiteral("sad"));
        search.enter(false);
        search.enter(false);
        QCOMPARE(search.currentIndex(), 0);

        // Hidden entries are not searched; an edit that stops matching drops it.
        list.at(2)->setHidden(true);
        // The search learns of each edit through entriesChanged, called here with the role that
        // changed.
        model.entriesChanged(2, 2, {AnnotationListModel::HiddenRole});
        QCOMPARE(search.matches(), QList<int>{0});
        list.at(2)->setHidden(false);
        model.entriesChanged(2, 2, {AnnotationListModel::HiddenRole});
        QCOMPARE(search.matches(), (QList<int>{0, 2}));
        QCOMPARE(search.currentIndex(), 0);
        // The current match stops matching, so no match is current anymore (-1). The count becomes
        // "0 z 1".
        list.at(0)->setText(QStringLiteral("przerwa"));
        model.entriesChanged(0, 0,
                             {AnnotationListModel::TextRole, AnnotationListModel::PlainTextRole});
        QCOMPARE(search.matches(), QList<int>{2});
        QCOMPARE(search.currentIndex(), -1);
        QCOMPARE(search.countText(), QStringLiteral("0 z 1"));
        QCOMPARE(marked(model, AnnotationListModel::MatchedRole), QList<int>{2});

        // A highlight of the phrase being spoken is no change of the text.
        QSignalSpy matchesChanged(&search, &AnnotationSearch::matchesChanged);
        // The roles given for a highlight alone leave the matches as they were, and no signal is
        // sent.
        model.entriesChanged(2, 2,
                             {AnnotationListModel::TextRole, AnnotationListModel::HighlightedRole});
        QCOMPARE(matchesChanged.count(), 0);

        // A removed row moves the matches below it up at once.
        model.arrange({list.at(0), list.at(2)});
        QCOMPARE(search.matches(), QList<int>{1});
        search.enter(false);
        QCOMPARE(search.currentIndex(), 1);
        // A row inserted above: the search stays on the same entry.
        auto* above = new Annotation;
        above->setText(QStringLiteral("Sąd najwyższy"));
        // "Sąd najwyższy" matches at row 0, and the current match follows its entry from row 1 to
        // row 2.
        model.arrange({above, list.at(0), list.at(2)});
        QCOMPARE(search.matches(), (QList<int>{0, 2}));
        QCOMPARE(search.currentIndex(), 2);
        QCOMPARE(marked(model, AnnotationListModel::CurrentRole), QList<int>{2});
    }
};

QTEST_GUILESS_MAIN(AnnotationSearchTest)
#include "AnnotationSearchTest.moc"
