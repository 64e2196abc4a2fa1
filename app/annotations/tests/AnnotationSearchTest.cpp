// The panel's search over a list of entries: what matches, the count text,
// Enter and Shift+Enter, the jump on a second Enter, and a changing list.
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

#include "annotations/Annotation.h"
#include "annotations/AnnotationSearch.h"

class AnnotationSearchTest : public QObject {
    Q_OBJECT

private:
    // Entries at 1 s, 2 s, ... with the given texts.
    QList<QObject*> entries(const QStringList& texts) {
        m_owned.clear();
        QList<QObject*> list;
        for (int i = 0; i < texts.size(); ++i) {
            m_owned.push_back(std::make_unique<Annotation>());
            m_owned.back()->setText(texts.at(i));
            m_owned.back()->setRawTime((i + 1) * 1000);
            list.append(m_owned.back().get());
        }
        return list;
    }

    std::vector<std::unique_ptr<Annotation>> m_owned;

private Q_SLOTS:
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
        AnnotationSearch search;
        search.setEntries(
            entries({QStringLiteral("Sąd wzywa świadka"), QStringLiteral("Pytanie ławnika"),
                     QStringLiteral("SAD"), QStringLiteral("Przerwa")}));
        search.setQuery(query);
        QCOMPARE(search.matches(), matches);
        QCOMPARE(search.countText(), count);
        QCOMPARE(search.currentIndex(), -1);
    }

    void enterGoesOnAndJumpsOnTheSecondPress() {
        AnnotationSearch search;
        search.setEntries(entries({QStringLiteral("sąd"), QStringLiteral("x"),
                                   QStringLiteral("Sąd"), QStringLiteral("SĄD")}));
        search.setQuery(QStringLiteral("sad"));
        QSignalSpy jumps(&search, &AnnotationSearch::jumpRequested);

        search.enter(false);
        QCOMPARE(search.currentIndex(), 0);
        QCOMPARE(search.countText(), QStringLiteral("1 z 3"));
        QCOMPARE(jumps.count(), 0);
        search.enter(false);
        QCOMPARE(jumps.count(), 1);
        QCOMPARE(jumps.at(0).at(0).toLongLong(), 1000);
        QCOMPARE(search.currentIndex(), 0);
        search.enter(false);
        QCOMPARE(search.currentIndex(), 2);
        search.enter(true);
        QCOMPARE(search.currentIndex(), 0);
        search.enter(true);
        QCOMPARE(search.currentIndex(), 3);
        QCOMPARE(search.countText(), QStringLiteral("3 z 3"));
        search.enter(false);
        QCOMPARE(jumps.count(), 2);
        QCOMPARE(jumps.at(1).at(0).toLongLong(), 4000);
        search.enter(false);
        QCOMPARE(search.currentIndex(), 0);
    }

    void aChangingListKeepsTheCurrentMatch() {
        AnnotationSearch search;
        const QList<QObject*> list =
            entries({QStringLiteral("sąd"), QStringLiteral("x"), QStringLiteral("Sąd")});
        search.setEntries(list);
        search.setQuery(QStringLiteral("sad"));
        search.enter(false);
        search.enter(false);
        QCOMPARE(search.currentIndex(), 0);

        // Hidden entries are not searched; an edit that stops matching drops it.
        static_cast<Annotation*>(list.at(2))->setHidden(true);
        QCOMPARE(search.matches(), QList<int>{0});
        static_cast<Annotation*>(list.at(2))->setHidden(false);
        QCOMPARE(search.matches(), (QList<int>{0, 2}));
        QCOMPARE(search.currentIndex(), 0);
        static_cast<Annotation*>(list.at(0))->setText(QStringLiteral("przerwa"));
        QCOMPARE(search.matches(), QList<int>{2});
        QCOMPARE(search.currentIndex(), -1);
        QCOMPARE(search.countText(), QStringLiteral("0 z 1"));

        // A deleted entry empties the matches until the new list arrives.
        QSignalSpy matchesChanged(&search, &AnnotationSearch::matchesChanged);
        m_owned.erase(m_owned.begin() + 1);
        QVERIFY(search.matches().isEmpty());
        QList<QObject*> shorter{m_owned.at(0).get(), m_owned.at(1).get()};
        search.setEntries(shorter);
        QCOMPARE(search.matches(), QList<int>{1});
        search.enter(false);
        QCOMPARE(search.currentIndex(), 1);
    }
};

QTEST_GUILESS_MAIN(AnnotationSearchTest)
#include "AnnotationSearchTest.moc"
