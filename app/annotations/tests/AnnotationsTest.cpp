// The annotation manager over real files, without the engine: ordering,
// splits and re-joins, duplicates, the time shift, hiding, closing, every
// failure signal, edits, round trips of notes, and saves that fail part-way.
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "annotations/Annotation.h"
#include "annotations/AnnotationFile.h"
#include "annotations/Annotations.h"
#include "annotations/Filter.h"
#include "tests/TestFiles.h"
#include "transcripts/Transcript.h"

namespace {

// The whole text that addAnnotationFailed carries when a note is added in a second the chosen file
// already holds. It is compared in full, so any change in the manager's wording must be made here
// too.
const char* const kDuplicate = "Adnotacja dla danego czas i wybranego pliku już istnieje.";

// One transcript statement: "<Transcript>" with a phrase per (text, seconds).
QByteArray statement(const QByteArray& time, const QList<QPair<QByteArray, int>>& phrases) {
    // Phrase times are absolute seconds, not offsets from the statement. For example,
    // statement("PT2S", {{"a", 2}}) gives <Transcript Time="PT2S"><Role>R</Role><Phrase
    // Time="PT2S">a</Phrase></Transcript>. The role is always "R", which is why highlighted texts
    // below begin with "R:".
    QByteArray element = "<Transcript Time=\"" + time + "\"><Role>R</Role>";
    for (const auto& phrase : phrases) {
        element += "<Phrase Time=\"PT" + QByteArray::number(phrase.second) + "S\">" + phrase.first +
                   "</Phrase>";
    }
    return element + "</Transcript>";
}

// Wraps the statements in the root element without adding anything else; an empty argument gives a
// root with no statements.
QByteArray transcriptFile(const QByteArray& statements) {
    return "<Transcripts>" + statements + "</Transcripts>";
}

// "time text" of each entry, the transcript entries by their phrases.
QStringList describe(const Annotations& annotations) {
    // Rows follow the manager's list order, so a test compares the whole time order in one go.
    QStringList rows;
    for (const Annotation* entry : annotations.list().entries()) {
        QString text = entry->text();
        // A transcript entry shows its phrases rather than its text, because its text carries
        // highlight markup that changes with the playback position.
        if (const Transcript* transcript = entry->statement()) {
            QStringList phrases;
            for (const Transcript::Phrase& phrase : transcript->phrases()) {
                phrases << phrase.text;
            }
            // Phrases are joined by spaces in brackets, so each piece of a split statement is
            // visible on its own: [a b], then [c d].
            text = QLatin1Char('[') + phrases.join(QLatin1Char(' ')) + QLatin1Char(']');
        }
        // left(8) drops the milliseconds: "00:00:13.000" becomes "00:00:13". Two notes in the same
        // second therefore show the same time.
        rows << entry->timeString().left(8) + QLatin1Char(' ') + text;
    }
    return rows;
}

// The index is a row of the time-ordered list, not a position within any one file.
Annotation* entryAt(const Annotations& annotations, int index) {
    return annotations.list().entries().at(index);
}

// Every change the list tells its views, as one count.
struct ListSignals {
    // Every spy starts recording here, so count() covers only what happens after the struct is
    // built. A result of zero means no view was told of any change.
    explicit ListSignals(AnnotationListModel* list)
        : inserted(list, &QAbstractItemModel::rowsInserted),
          removed(list, &QAbstractItemModel::rowsRemoved),
          moved(list, &QAbstractItemModel::rowsMoved),
          changed(list, &QAbstractItemModel::dataChanged),
          reset(list, &QAbstractItemModel::modelReset) {}
    int count() const {
        return inserted.count() + removed.count() + moved.count() + changed.count() + reset.count();
    }
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy moved;
    QSignalSpy changed;
    QSignalSpy reset;
};

// Runs `work` in a child process whose files may not grow beyond `bytes`
// (a full disk), a write past it failing with EFBIG; gives its exit code.
int withFileSizeLimit(rlim_t bytes, const std::function<int()>& work) {
    // The child works on a copy of the test's memory. Its changes to the manager never reach the
    // parent, which sees only the exit code and what lies on disk.
    const pid_t child = fork();
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // child, so the manager's error path actually runs.
        signal(SIGXFSZ, SIG_IGN);
        // The soft and hard limits are the same. The child can still lower them, as the create
        // case does, but it cannot raise them again.
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit skips atexit handlers and static destructors, so the child does not tear down the
        // Qt objects it copied from the parent.
        _exit(work());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives 128 plus the signal number, as a shell does. That is never
    // 0, so a crash fails the comparison.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

// Every test gets a fresh temporary directory and a fresh manager from init(), so no open file,
// shift, filter or hidden state carries over from one test or data row to the next.
class AnnotationsTest : public QObject {
    Q_OBJECT

private:
    // The directory is removed together with everything written into it when cleanup() resets it.
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<Annotations> m_annotations;

    // Native separators keep these paths in the same form as the paths the manager reports, which
    // are compared as strings.
    QString path(const QString& name) const {
        return QDir::toNativeSeparators(m_dir->filePath(name));
    }
    QString writeFile(const QString& name, const QByteArray& content) {
        const QString filePath = path(name);
        // An empty path on a failed write makes the next open or comparison fail the test instead
        // of stopping it here.
        return TestFiles::write(filePath, content) ? filePath : QString();
    }
    // Creates an empty custom file; its index is the number of custom files
    // before it.
    QString createCustom(const QString& name) {
        // addAnnotation's last argument is this index, so the order of createCustom calls decides
        // which file is 0 and which is 1.
        const QString filePath = path(name);
        m_annotations->createAnnotationFile(filePath);
        return filePath;
    }

private Q_SLOTS:
    // Runs before each test function and before each data row of a data-driven test.
    void init();
    void cleanup();
    void addCutsToSecondsAndRefusesTheSameSecond();
    void timeShiftMovesOldAndNewEntries();
    void entriesOfAllFilesInTimeOrder();
    void notesInOneSecondAreAllListed();
    void sameFileTwiceIsRefused_data();
    void sameFileTwiceIsRefused();
    void failuresAreSignalled_data();
    void failuresAreSignalled();
    void badIndexesChangeNothing();
    void longEntriesAreSplit_data();
    void longEntriesAreSplit();
    void annotationSplitsAndRejoinsAStatement();
    void annotationAfterAnotherStatementSplitsIt();
    void splitHonoursTheTimeShift();
    void piecesFollowThePosition();
    void onlyTheRowsSpokenChangeWithThePosition();
    void hidingMarksEntriesOfOneFile();
    void closingRemovesOnlyThatFile();
    void clearEmptiesAllButTheShift();
    void notesSurviveAddEditRemoveCloseAndReopen();
    void systemEntryLeavesItsFileAlone();
    void editOfSystemEntryChangesNothing();
    void outsideChangesAreListed();
    void openFilesAreNeverCreatedOver();
    void editFailuresAreReported_data();
    void editFailuresAreReported();
    void failedSavesKeepTheOldContent_data();
    void failedSavesKeepTheOldContent();
    void filesReadInTheBackgroundFillTheListInOpeningOrder();
    void readsOfAClosedRecordingNeverArrive();
};

void AnnotationsTest::init() {
    m_dir.reset(new QTemporaryDir);
    m_annotations.reset(new Annotations);
}

void AnnotationsTest::cleanup() {
    // The manager goes first, so every file it holds is released before the directory and its
    // files are deleted.
    m_annotations.reset();
    m_dir.reset();
}

void AnnotationsTest::addCutsToSecondsAndRefusesTheSameSecond() {
    // The file is created empty, making it custom file 0, the only target for the adds below.
    const QString file = createCustom(QStringLiteral("notes.xml"));
    QSignalSpy failed(m_annotations.data(), &Annotations::addAnnotationFailed);
    const ListSignals changed(m_annotations->annotationsModel());
    // 65432 ms is cut to whole seconds, 65 s, which is stored as "PT1M5S" and listed as 00:01:05.
    m_annotations->addAnnotation(65432, QStringLiteral("first"), 0);
    // Exactly one row insertion and no other model signal for a single add.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.inserted.count(), 1);
    QVERIFY(TestFiles::read(file).contains("Time=\"PT1M5S\""));
    const QByteArray written = TestFiles::read(file);

    // 65999 ms also cuts to 65 s, the same second as "first", so the add is refused.
    m_annotations->addAnnotation(65999, QStringLiteral("second"), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QString::fromUtf8(kDuplicate));
    QCOMPARE(describe(*m_annotations), QStringList{QStringLiteral("00:01:05 first")});
    // The refused add leaves the file byte for byte as it was after the first add.
    QCOMPARE(TestFiles::read(file), written);
}

void AnnotationsTest::timeShiftMovesOldAndNewEntries() {
    const QString clerk =
        writeFile(QStringLiteral("rec-clerk.xml"),
                  TestFiles::annotationFile(TestFiles::annotationElement("PT10S", "clerk")));
    const QString mine =
        writeFile(QStringLiteral("mine.xml"),
                  TestFiles::annotationFile(TestFiles::annotationElement("PT15S", "mine")));
    // A shift set before any file is open still applies to files opened later.
    m_annotations->timeDelta(3);
    m_annotations->openAnnotationFile(clerk, false);
    m_annotations->openAnnotationFile(mine, true);
    Annotation* old = entryAt(*m_annotations, 0);
    // The system file's note at 10 s is listed at 10 + 3 = 13 s, and its time value is 13000 ms.
    QCOMPARE(old->timeString(), QStringLiteral("00:00:13.000"));
    QCOMPARE(old->timeValue(), qint64(13000));

    // The user's own notes hold the recording's positions: a note added at
    // 20 s is listed, jumped to and stored at 20 s.
    m_annotations->addAnnotation(20000, QStringLiteral("new"), 0);
    QVERIFY(TestFiles::read(mine).contains("Time=\"PT20S\""));
    // The custom note "mine" at 15 s is not shifted; only the system file's entry moves.
    QCOMPARE(describe(*m_annotations),
             (QStringList{QStringLiteral("00:00:13 clerk"), QStringLiteral("00:00:15 mine"),
                          QStringLiteral("00:00:20 new")}));
    QCOMPARE(entryAt(*m_annotations, 2)->timeValue(), qint64(20000));

    // A larger shift moves the clerk's note past the user's: the list is
    // ordered again, by moving that row.
    QSignalSpy moved(m_annotations->annotationsModel(), &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(m_annotations->annotationsModel(), &QAbstractItemModel::modelReset);
    // The shift becomes 8: the clerk's note moves to 10 + 8 = 18 s, past "mine" at 15 s and still
    // before "new" at 20 s.
    m_annotations->timeDelta(8);
    QCOMPARE(describe(*m_annotations),
             (QStringList{QStringLiteral("00:00:15 mine"), QStringLiteral("00:00:18 clerk"),
                          QStringLiteral("00:00:20 new")}));
    QVERIFY(moved.count() >= 1);
    // Re-ordering must use row moves rather than a model reset, so views keep their selection and
    // scroll position.
    QCOMPARE(reset.count(), 0);
}

void AnnotationsTest::entriesOfAllFilesInTimeOrder() {
    const QString system = writeFile(
        QStringLiteral("rec-clerk.xml"),
        TestFiles::annotationFile(TestFiles::annotationElement("PT30S", "clerk") +
                                  TestFiles::annotationElement("PT5S", "clerk early", true)));
    const QString custom =
        writeFile(QStringLiteral("mine.xml"),
                  TestFiles::annotationFile(TestFiles::annotationElement("PT20S", "mine")));
    const QString transcript =
        writeFile(QStringLiteral("t.xml"), transcriptFile(statement("PT10S", {{"said", 10}})));
    QSignalSpy filters(m_annotations.data(), &Annotations::filterNamesChanged);
    QSignalSpy customs(m_annotations.data(), &Annotations::customAnnotationFilesModelChanged);
    m_annotations->openAnnotationFile(system, false);
    m_annotations->openAnnotationFile(custom, true);
    m_annotations->openTranscriptFile(transcript);
    // Each of the three opens adds one filter and signals once, whatever the kind of file.
    QCOMPARE(filters.count(), 3);
    // Only the custom file changes the list of custom files.
    QCOMPARE(customs.count(), 1);
    // Time order across all three files (5, 10, 20, 30 s) regardless of which file was opened
    // first or where an entry lies in its file.
    QCOMPARE(describe(*m_annotations),
             (QStringList{QStringLiteral("00:00:05 clerk early"), QStringLiteral("00:00:10 [said]"),
                          QStringLiteral("00:00:20 mine"), QStringLiteral("00:00:30 clerk")}));
    QCOMPARE(m_annotations->customAnnotationFilesModel(), QStringList{custom});
    QCOMPARE(m_annotations->filterNames().size(), 3);
    // Filters keep the opening order, so the first filter is the system file. Entries take the
    // colour of their file's filter.
    const auto* firstFilter = qobject_cast<Filter*>(m_annotations->filterNames().first());
    QCOMPARE(firstFilter->name(), system);
    QCOMPARE(entryAt(*m_annotations, 0)->color(), firstFilter->color());
    QVERIFY(entryAt(*m_annotations, 0)->protocol());
    QVERIFY(!entryAt(*m_annotations, 0)->custom());
    QVERIFY(entryAt(*m_annotations, 2)->custom());
}

// Two notes of a file in one second (another program wrote them) are both
// listed, and each edit or removal reaches the one chosen.
void AnnotationsTest::notesInOneSecondAreAllListed() {
    const QByteArray twins = TestFiles::annotationFile(TestFiles::annotationElement("PT7S", "one") +
                                                       TestFiles::annotationElement("PT7S", "two"));
    // The same two notes are written twice: once as a system file and once as a custom file,
    // giving four rows.
    m_annotations->openAnnotationFile(writeFile(QStringLiteral("a.xml"), twins), false);
    const QString custom = writeFile(QStringLiteral("b.xml"), twins);
    m_annotations->openAnnotationFile(custom, true);
    QCOMPARE(describe(*m_annotations).size(), 4);
    int two = -1;
    // Only the custom "two" is chosen; the system copy with the same time and text must not be the
    // one edited.
    for (int i = 0; i < m_annotations->list().count(); ++i) {
        if (entryAt(*m_annotations, i)->custom() &&
            entryAt(*m_annotations, i)->text() == QLatin1String("two")) {
            two = i;
        }
    }
    QVERIFY(two >= 0);
    m_annotations->editAnnotation(two, QStringLiteral("dwa"));
    // The edit reaches only the chosen element: "one", in the same second, is untouched.
    QCOMPARE(TestFiles::read(custom).count("dwa"), 1);
    QCOMPARE(TestFiles::read(custom).count("one"), 1);
    m_annotations->removeAnnotation(two);
    QCOMPARE(TestFiles::read(custom).count("dwa"), 0);
    QCOMPARE(TestFiles::read(custom).count("one"), 1);
    // The removed row leaves the list, and the system twins and the custom "one" stay.
    QCOMPARE(describe(*m_annotations).size(), 3);
}

void AnnotationsTest::sameFileTwiceIsRefused_data() {
    QTest::addColumn<bool>("firstCustom");
    QTest::addColumn<QString>("warning");
    // The first open is either custom or system; the second open is always custom. The warning
    // text depends on how the file was first opened.
    QTest::newRow("custom twice") << true << "File already opend as custom file!";
    QTest::newRow("system, then custom") << false << "File already opend as system file!";
}

void AnnotationsTest::sameFileTwiceIsRefused() {
    QFETCH(bool, firstCustom);
    QFETCH(QString, warning);
    const QString file =
        writeFile(QStringLiteral("twice.xml"),
                  TestFiles::annotationFile(TestFiles::annotationElement("PT1S", "x")));
    m_annotations->openAnnotationFile(file, firstCustom);
    QSignalSpy failed(m_annotations.data(), &Annotations::loadAnnotationsFailed);
    // ignoreMessage also fails the test if this warning is never printed, so the warning is
    // checked as well.
    QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
    m_annotations->openAnnotationFile(file, true);
    QCOMPARE(failed.count(), 1);
    // The signalled message starts with the path, followed by ": plik jest już".
    QVERIFY(failed.at(0).at(0).toString().startsWith(file + QStringLiteral(": plik jest już")));
    // The refused open added no entry and no filter.
    QCOMPARE(describe(*m_annotations).size(), 1);
    QCOMPARE(m_annotations->filterNames().size(), 1);
}

void AnnotationsTest::failuresAreSignalled_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("log");
    // An empty content column means nothing is written, leaving a missing path or the directory
    // itself. The log column is a pattern for the critical message, and "." matches any message.
    QTest::newRow("open missing") << "open"
                                  << "missing.xml" << QByteArray() << "File: \".*\" does not exist";
    QTest::newRow("open a directory") << "open"
                                      << "." << QByteArray() << "Failed to open file: \".*\"";
    QTest::newRow("open malformed") << "open"
                                    << "bad.xml" << QByteArray("<ArrayOfAnnotation>") << ".";
    QTest::newRow("transcript missing")
        << "transcript"
        << "missing.xml" << QByteArray() << "File: \".*\" does not exist";
    QTest::newRow("transcript a directory") << "transcript"
                                            << "." << QByteArray() << "Faild to open file: \".*\"";
    QTest::newRow("transcript malformed") << "transcript"
                                          << "bad.xml" << QByteArray("<Transcript>") << ".";
    // A well-formed transcript with no statements signals a failure but logs nothing critical, so
    // its log column is empty.
    QTest::newRow("transcript without entries")
        << "transcript"
        << "empty.xml" << QByteArray("<Transcripts/>") << QString();
    // Creating inside a directory that does not exist must fail with the directory named in the
    // log.
    QTest::newRow("create in a missing directory")
        << "create"
        << "no/such/dir.xml" << QByteArray() << "nie można utworzyć pliku w folderze .*no/such";
}

void AnnotationsTest::failuresAreSignalled() {
    QFETCH(QString, operation);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, log);
    // For the "." row, path(".") names the temporary directory itself, which exists but cannot be
    // read as a file.
    const QString file = content.isEmpty() ? path(name) : writeFile(name, content);
    // Something open before, which a failure must leave as it was.
    m_annotations->openAnnotationFile(
        writeFile(QStringLiteral("kept.xml"),
                  TestFiles::annotationFile(TestFiles::annotationElement("PT1S", "kept"))),
        true);
    // Rows taken after kept.xml is open; every failure must leave exactly these.
    const QStringList before = describe(*m_annotations);
    QSignalSpy load(m_annotations.data(), &Annotations::loadAnnotationsFailed);
    QSignalSpy create(m_annotations.data(), &Annotations::createAnnotationFileFailed);
    if (!log.isEmpty()) {
        // A pattern is given only where a critical message is expected; the empty row expects
        // none.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(log));
    }
    if (operation == QLatin1String("open")) {
        m_annotations->openAnnotationFile(file, true);
    } else if (operation == QLatin1String("transcript")) {
        m_annotations->openTranscriptFile(file);
    } else {
        m_annotations->createAnnotationFile(file);
    }
    // Create failures arrive on createAnnotationFileFailed; open and transcript failures arrive on
    // loadAnnotationsFailed.
    QSignalSpy& spy = operation == QLatin1String("create") ? create : load;
    QCOMPARE(spy.count(), 1);
    // Names the file and the cause.
    const QString message = spy.at(0).at(0).toString();
    // The message must carry both the file name and a ": " before the cause.
    QVERIFY2(message.contains(QFileInfo(file).fileName()) && message.contains(QLatin1String(": ")),
             qPrintable(message));
    QCOMPARE(describe(*m_annotations), before);
    QCOMPARE(m_annotations->filterNames().size(), 1);
    // Still one filter and one custom file: kept.xml alone.
    QCOMPARE(m_annotations->customAnnotationFilesModel().size(), 1);
}

void AnnotationsTest::badIndexesChangeNothing() {
    createCustom(QStringLiteral("one.xml"));
    // A single note in custom file 0; every call below uses an index just outside the range.
    m_annotations->addAnnotation(1000, QStringLiteral("x"), 0);
    QSignalSpy failed(m_annotations.data(), &Annotations::addAnnotationFailed);
    const ListSignals changed(m_annotations->annotationsModel());
    QTest::ignoreMessage(QtCriticalMsg, "Index out of range! Index: 1 maxIndex: 1");
    // Index 1 with one custom file: the log gives the index and the number of custom files.
    m_annotations->addAnnotation(5000, QStringLiteral("y"), 1);
    QTest::ignoreMessage(QtCriticalMsg, "Index out of range! Index: -1 maxIndex: 1");
    m_annotations->closeAnnotationFile(-1);
    QTest::ignoreMessage(QtCriticalMsg, "index out of range");
    // There is one row, at index 0, so 1 is past the end.
    m_annotations->removeAnnotation(1);
    QTest::ignoreMessage(QtCriticalMsg, "index out of range");
    m_annotations->editAnnotation(-1, QStringLiteral("z"));
    QCOMPARE(failed.count(), 0);
    // Neither a failure signal nor any model signal: bad indexes are logged only.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(describe(*m_annotations), QStringList{QStringLiteral("00:00:01 x")});
    // An index beyond the open files reads as not hidden.
    QVERIFY(!m_annotations->isHiddenFile(7));
}

void AnnotationsTest::longEntriesAreSplit_data() {
    QTest::addColumn<int>("phraseMaxLength");
    QTest::addColumn<QStringList>("rows");
    // The logged value is in milliseconds (1 s gives 1000). Values under 2 s skip splitting, so
    // all six phrases stay in one row.
    QTest::newRow("1 s skips") << 1 << QStringList{QStringLiteral("00:00:00 [a b c d e f]")};
    // At 10 s, phrases at 0, 5, 12, 18, 22 and 25 s give pieces starting at 0, 12 and 22. The
    // phrase c (12 − 0 = 12) and the phrase e (22 − 12 = 10) each start a new piece.
    QTest::newRow("10 s") << 10
                          << QStringList{QStringLiteral("00:00:00 [a b]"),
                                         QStringLiteral("00:00:12 [c d]"),
                                         QStringLiteral("00:00:22 [e f]")};
}

void AnnotationsTest::longEntriesAreSplit() {
    QFETCH(int, phraseMaxLength);
    m_annotations->setPhraseMaxLength(phraseMaxLength);
    // Only the "1 s skips" row logs the skip message.
    if (phraseMaxLength < 2) {
        QTest::ignoreMessage(QtInfoMsg, "phraseMaxLength =  1000  skipping...");
    }
    m_annotations->openTranscriptFile(
        writeFile(QStringLiteral("long.xml"),
                  transcriptFile(statement(
                      "PT0S", {{"a", 0}, {"b", 5}, {"c", 12}, {"d", 18}, {"e", 22}, {"f", 25}}))));
    QTEST(describe(*m_annotations), "rows");
    // Pieces of a long statement are never merged back.
    createCustom(QStringLiteral("c.xml"));
    // A note at 40 s lies after every piece, so it splits nothing. Removing it, as the last row,
    // must not re-join the long-entry pieces.
    m_annotations->addAnnotation(40000, QStringLiteral("later"), 0);
    m_annotations->removeAnnotation(m_annotations->list().count() - 1);
    QTEST(describe(*m_annotations), "rows");
}

void AnnotationsTest::annotationSplitsAndRejoinsAStatement() {
    m_annotations->openTranscriptFile(
        writeFile(QStringLiteral("t.xml"),
                  transcriptFile(statement("PT2S", {{"before", 2}, {"at", 5}, {"after", 8}}))));
    createCustom(QStringLiteral("c.xml"));
    // The note at 5 s falls on the phrase "at", so the statement is cut there. The note is listed
    // before the piece that starts in the same second.
    m_annotations->addAnnotation(5000, QStringLiteral("note"), 0);
    QCOMPARE(describe(*m_annotations),
             (QStringList{QStringLiteral("00:00:02 [before]"), QStringLiteral("00:00:05 note"),
                          QStringLiteral("00:00:05 [at after]")}));
    // Both pieces point to statements with the same uuid, which is how the cut pieces stay tied to
    // one statement.
    QCOMPARE(entryAt(*m_annotations, 0)->statement()->uuid(),
             entryAt(*m_annotations, 2)->statement()->uuid());
    // Removing the note, row 1, re-joins the two pieces into the whole statement.
    m_annotations->removeAnnotation(1);
    QCOMPARE(describe(*m_annotations), QStringList{QStringLiteral("00:00:02 [before at after]")});
}

void AnnotationsTest::annotationAfterAnotherStatementSplitsIt() {
    // Two statements in a row: the annotation inside the second splits it.
    m_annotations->openTranscriptFile(
        writeFile(QStringLiteral("t.xml"),
                  transcriptFile(statement("PT1S", {{"one", 1}}) +
                                 statement("PT2S", {{"two", 2}, {"three", 6}, {"four", 9}}))));
    createCustom(QStringLiteral("c.xml"));
    // The note at 7 s lies between "three" (6 s) and "four" (9 s). The first statement is left
    // whole.
    m_annotations->addAnnotation(7000, QStringLiteral("note"), 0);
    QCOMPARE(describe(*m_annotations),
             (QStringList{QStringLiteral("00:00:01 [one]"), QStringLiteral("00:00:02 [two three]"),
                          QStringLiteral("00:00:07 note"), QStringLiteral("00:00:09 [four]")}));
}

void AnnotationsTest::splitHonoursTheTimeShift() {
    // A shifted statement is cut where a note of the user's own file lies
    // among its shifted phrases.
    m_annotations->setPhraseMaxLength(10);
    // The shift moves the transcript, which is not a custom file, by 100 s. The custom note below
    // is not shifted.
    m_annotations->timeDelta(100);
    m_annotations->openTranscriptFile(writeFile(
        QStringLiteral("t.xml"),
        transcriptFile(statement("PT0S", {{"a", 0}, {"b", 4}, {"c", 8}, {"d", 12}, {"e", 16}}))));
    createCustom(QStringLiteral("c.xml"));
    // Added where the shifted statement lies, between its phrases b and c.
    m_annotations->addAnnotation(106000, QStringLiteral("note"), 0);
    // Shifted phrases lie at 100, 104, 108, 112 and 116 s. The note at 106 s cuts [a b c] into [a
    // b] and [c], and [d e] stays as cut before.
    QCOMPARE(describe(*m_annotations),
             (QStringList{QStringLiteral("00:01:40 [a b]"), QStringLiteral("00:01:46 note"),
                          QStringLiteral("00:01:48 [c]"), QStringLiteral("00:01:52 [d e]")}));
    // Without the shift the statement moves away from the note and is whole
    // again (the pieces of the long-entry cut stay).
    m_annotations->timeDelta(0);
    QCOMPARE(describe(*m_annotations),
             (QStringList{QStringLiteral("00:00:00 [a b c]"), QStringLiteral("00:00:12 [d e]"),
                          QStringLiteral("00:01:46 note")}));
}

void AnnotationsTest::piecesFollowThePosition() {
    m_annotations->openTranscriptFile(writeFile(
        QStringLiteral("t.xml"), transcriptFile(statement("PT1S", {{"a", 1}, {"b", 5}}))));
    createCustom(QStringLiteral("c.xml"));
    // The note at 3 s cuts the statement into [a] at row 0 and [b] at row 2.
    m_annotations->addAnnotation(3000, QStringLiteral("note"), 0);
    // Held as a pointer, so the check below shows the same entry object updating its text.
    const Annotation* piece = entryAt(*m_annotations, 2);
    QVERIFY(piece->statement());
    m_annotations->setPlaybackPosition(5500);
    // At 5.5 s the spoken phrase b is underlined and bold, after the role "R" and a line break.
    QCOMPARE(piece->text(), QStringLiteral("R:  <br><u><b>b</b></u> "));
    QVERIFY(!entryAt(*m_annotations, 0)->statement()->highlighted());
    // The spoken row is the piece that holds the spoken phrase, not the row where the statement
    // first starts.
    QCOMPARE(m_annotations->list().spokenRow(), 2);
}

void AnnotationsTest::onlyTheRowsSpokenChangeWithThePosition() {
    // Statements of 4 s every 10 s, with a phrase every second.
    QByteArray statements;
    // Statement i starts at 10·i s with phrases at every second up to 4 s later, so row i is
    // statement i (0 to 49).
    for (int i = 0; i < 50; ++i) {
        const int start = i * 10;
        statements += statement(
            "PT" + QByteArray::number(start) + "S",
            {{"a", start}, {"b", start + 1}, {"c", start + 2}, {"d", start + 3}, {"e", start + 4}});
    }
    m_annotations->openTranscriptFile(
        writeFile(QStringLiteral("t.xml"), transcriptFile(statements)));
    AnnotationListModel* list = m_annotations->annotationsModel();
    QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
    QSignalSpy spoken(list, &AnnotationListModel::spokenRowChanged);
    // The rows signalled since the last call, each change once.
    const auto rowsChanged = [&changed]() {
        QList<int> rows;
        for (const QList<QVariant>& change : qAsConst(changed)) {
            for (int row = change.at(0).toModelIndex().row();
                 row <= change.at(1).toModelIndex().row(); ++row) {
                rows << row;
            }
            const QVector<int> roles = change.at(2).value<QVector<int>>();
            if (!roles.contains(AnnotationListModel::HighlightedRole)) {
                rows << -1;
            }
        }
        changed.clear();
        return rows;
    };
    // 101.5 s lies in statement 10 (100 s), inside its phrase b at 101 s, so only row 10 changes.
    m_annotations->setPlaybackPosition(101500);
    QCOMPARE(rowsChanged(), QList<int>{10});
    QCOMPARE(list->spokenRow(), 10);
    QCOMPARE(entryAt(*m_annotations, 10)->text(),
             QStringLiteral("R:  <br>a <u><b>b</b></u> c d e "));
    QCOMPARE(list->data(list->index(10), AnnotationListModel::HighlightedRole), QVariant(true));
    // The same phrase again changes nothing; the next one changes its row.
    m_annotations->setPlaybackPosition(101900);
    QCOMPARE(rowsChanged(), QList<int>{});
    // 102 s moves to phrase c, so row 10 changes once more.
    m_annotations->setPlaybackPosition(102000);
    QCOMPARE(rowsChanged(), QList<int>{10});
    // Between statements: the last one loses its highlight.
    m_annotations->setPlaybackPosition(107000);
    QCOMPARE(rowsChanged(), QList<int>{10});
    QCOMPARE(list->spokenRow(), -1);
    QCOMPARE(list->data(list->index(10), AnnotationListModel::HighlightedRole), QVariant(false));
    // A jump there and back: the row left and the row reached.
    m_annotations->setPlaybackPosition(401000);
    m_annotations->setPlaybackPosition(5000);
    // The jump to 401 s highlights row 40. The jump back to 5 s highlights row 0 and clears row
    // 40. That gives three row changes and no others.
    QCOMPARE(rowsChanged(), (QList<int>{40, 0, 40}));
    QCOMPARE(list->spokenRow(), 0);
    // The spoken row changed four times: to 10, to −1, to 40 and to 0. Positions that kept the
    // same row did not count.
    QCOMPARE(spoken.count(), 4);
}

void AnnotationsTest::hidingMarksEntriesOfOneFile() {
    const QString first = createCustom(QStringLiteral("first.xml"));
    createCustom(QStringLiteral("second.xml"));
    m_annotations->addAnnotation(1000, QStringLiteral("a"), 0);
    // Custom index 0 is first.xml and index 1 is second.xml, in the order they were created.
    m_annotations->addAnnotation(2000, QStringLiteral("b"), 1);
    // One call switches the filter and the file's entries.
    auto* filter = qobject_cast<Filter*>(m_annotations->filterNames().first());
    QSignalSpy changed(m_annotations->annotationsModel(), &QAbstractItemModel::dataChanged);
    // The file is named by its path here, while isHiddenFile below takes an index.
    m_annotations->setHidden(first, true);
    QVERIFY(filter->hidden());
    // Only one dataChanged signal for the whole file, not one per entry.
    QCOMPARE(changed.count(), 1);
    QVERIFY(entryAt(*m_annotations, 0)->hidden());
    QVERIFY(!entryAt(*m_annotations, 1)->hidden());
    QVERIFY(m_annotations->isHiddenFile(0));
    QVERIFY(!m_annotations->isHiddenFile(1));
    // A note added to a hidden file starts out hidden.
    m_annotations->addAnnotation(3000, QStringLiteral("c"), 0);
    QVERIFY(entryAt(*m_annotations, 2)->hidden());

    // A piece cut from a hidden statement stays hidden.
    const QString transcript = writeFile(
        QStringLiteral("t.xml"), transcriptFile(statement("PT10S", {{"x", 10}, {"y", 14}})));
    m_annotations->openTranscriptFile(transcript);
    // The transcript is hidden before the note that splits it is added.
    m_annotations->setHidden(transcript, true);
    // The note at 12 s goes to second.xml, which is visible. It cuts the statement between x (10
    // s) and y (14 s).
    m_annotations->addAnnotation(12000, QStringLiteral("inside"), 1);
    // Rows 0–2 are a, b and c at 1, 2 and 3 s; mid(3) keeps the transcript pieces and the note.
    QCOMPARE(describe(*m_annotations).mid(3),
             (QStringList{QStringLiteral("00:00:10 [x]"), QStringLiteral("00:00:12 inside"),
                          QStringLiteral("00:00:14 [y]")}));
    QVERIFY(entryAt(*m_annotations, 3)->hidden());
    QVERIFY(!entryAt(*m_annotations, 4)->hidden());
    // Both pieces keep the statement's hidden state, while the note from the visible file stays
    // visible.
    QVERIFY(entryAt(*m_annotations, 5)->hidden());
}

void AnnotationsTest::closingRemovesOnlyThatFile() {
    m_annotations->openAnnotationFile(
        writeFile(QStringLiteral("s-judge.xml"),
                  TestFiles::annotationFile(TestFiles::annotationElement("PT4S", "judge"))),
        false);
    m_annotations->openTranscriptFile(writeFile(
        QStringLiteral("t.xml"), transcriptFile(statement("PT1S", {{"a", 1}, {"b", 5}}))));
    const QString first = createCustom(QStringLiteral("first.xml"));
    const QString second = createCustom(QStringLiteral("second.xml"));
    // Index 0 is first.xml: the system file and the transcript do not count among the custom
    // indexes.
    m_annotations->addAnnotation(3000, QStringLiteral("splits"), 0);
    m_annotations->addAnnotation(9000, QStringLiteral("stays"), 1);
    // The judge's note lies inside the statement too, before its second piece.
    QCOMPARE(describe(*m_annotations),
             (QStringList{QStringLiteral("00:00:01 [a]"), QStringLiteral("00:00:03 splits"),
                          QStringLiteral("00:00:04 judge"), QStringLiteral("00:00:05 [b]"),
                          QStringLiteral("00:00:09 stays")}));
    QSignalSpy filters(m_annotations.data(), &Annotations::filterNamesChanged);
    QSignalSpy customs(m_annotations.data(), &Annotations::customAnnotationFilesModelChanged);
    // Closes first.xml, the custom file at index 0. Its note leaves the list.
    m_annotations->closeAnnotationFile(0);
    QCOMPARE(filters.count(), 1);
    QCOMPARE(customs.count(), 1);
    QCOMPARE(m_annotations->customAnnotationFilesModel(), QStringList{second});
    // Four filters become three: the system file, the transcript and second.xml.
    QCOMPARE(m_annotations->filterNames().size(), 3);
    // The statement stays cut, because the judge's note at 4 s still lies between its phrases at 1
    // and 5 s.
    QCOMPARE(describe(*m_annotations),
             (QStringList{QStringLiteral("00:00:01 [a]"), QStringLiteral("00:00:04 judge"),
                          QStringLiteral("00:00:05 [b]"), QStringLiteral("00:00:09 stays")}));
    // The closed file can be opened again.
    m_annotations->openAnnotationFile(first, true);
    // A reopened file is added after the custom files still open.
    QCOMPARE(m_annotations->customAnnotationFilesModel(), (QStringList{second, first}));
}

void AnnotationsTest::clearEmptiesAllButTheShift() {
    m_annotations->timeDelta(5);
    createCustom(QStringLiteral("c.xml"));
    m_annotations->addAnnotation(1000, QStringLiteral("x"), 0);
    const ListSignals model(m_annotations->annotationsModel());
    QSignalSpy filters(m_annotations.data(), &Annotations::filterNamesChanged);
    QSignalSpy customs(m_annotations.data(), &Annotations::customAnnotationFilesModelChanged);
    m_annotations->clear();
    // One rowsRemoved, one filterNamesChanged and one customAnnotationFilesModelChanged, and
    // nothing else.
    QCOMPARE(model.count() + filters.count() + customs.count(), 3);
    QCOMPARE(model.removed.count(), 1);
    QCOMPARE(m_annotations->list().count(), 0);
    QVERIFY(m_annotations->filterNames().isEmpty());
    QVERIFY(m_annotations->customAnnotationFilesModel().isEmpty());
    // Opened again as a file written against another clock, it moves by
    // the kept shift.
    m_annotations->openAnnotationFile(path(QStringLiteral("c.xml")), false);
    QCOMPARE(entryAt(*m_annotations, 0)->timeValue(), qint64(6000));
}

void AnnotationsTest::notesSurviveAddEditRemoveCloseAndReopen() {
    const QString file = createCustom(QStringLiteral("round.xml"));
    // The texts test non-ASCII letters, a line break, XML special characters, both kinds of quotes
    // and a CDATA end sequence. Each must come back exactly as written.
    const QStringList texts = {
        QStringLiteral("Sąd postanowił: ŁAWNIK Żółć"),
        QStringLiteral("pierwsza linia\ndruga linia"), QStringLiteral("a < b & c > d"),
        QStringLiteral("\"cudzysłów\" i 'apostrof'"), QStringLiteral("koniec ]]> CDATA")};
    for (int i = 0; i < texts.size(); ++i) {
        // Notes at 1 to 5 s, so row i holds texts[i] until the edit and the removal below.
        m_annotations->addAnnotation(qint64(i + 1) * 1000, texts[i], 0);
    }
    // Markup and an entity in the new text are kept as literal characters, not read as markup.
    m_annotations->editAnnotation(1, QStringLiteral("zmieniona <b>&amp;</b>\nnotatka"));
    QCOMPARE(entryAt(*m_annotations, 1)->text(), QStringLiteral("zmieniona <b>&amp;</b>\nnotatka"));
    // Row 3 is the quoted text at 4 s; after its removal, four rows remain.
    m_annotations->removeAnnotation(3);
    QStringList expected = describe(*m_annotations);
    QCOMPARE(expected.size(), 4);
    // Custom index 0 is round.xml, the only file open, so the list becomes empty.
    m_annotations->closeAnnotationFile(0);
    QCOMPARE(m_annotations->list().count(), 0);
    m_annotations->openAnnotationFile(file, true);
    QCOMPARE(describe(*m_annotations), expected);
    // After the removal, the CDATA text at 5 s is now row 3.
    QCOMPARE(entryAt(*m_annotations, 3)->text(), QStringLiteral("koniec ]]> CDATA"));
}

void AnnotationsTest::systemEntryLeavesItsFileAlone() {
    const QByteArray content =
        TestFiles::annotationFile(TestFiles::annotationElement("PT4S", "judge"));
    const QString file = writeFile(QStringLiteral("x-judge.xml"), content);
    m_annotations->openAnnotationFile(file, false);
    QTest::ignoreMessage(QtDebugMsg, "Only custom annotation may be removed!");
    // The row leaves the list, but the system file is not written: its bytes stay the same.
    m_annotations->removeAnnotation(0);
    QCOMPARE(m_annotations->list().count(), 0);
    QCOMPARE(TestFiles::read(file), content);
}

void AnnotationsTest::editOfSystemEntryChangesNothing() {
    const QByteArray content =
        TestFiles::annotationFile(TestFiles::annotationElement("PT5S", "original"));
    const QString file = writeFile(QStringLiteral("system.xml"), content);
    m_annotations->openAnnotationFile(file, false);
    const ListSignals changed(m_annotations->annotationsModel());
    QTest::ignoreMessage(QtDebugMsg, "Only custom annotation may be edited!");
    // A system entry refuses the edit: its text, the model and the file all stay as they were.
    m_annotations->editAnnotation(0, QStringLiteral("changed"));
    QCOMPARE(entryAt(*m_annotations, 0)->text(), QStringLiteral("original"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(TestFiles::read(file), content);

    // A custom entry written with its own text does not touch the file
    // either: the file would be unreadable for an edit.
    const QString custom = writeFile(QStringLiteral("custom.xml"), content);
    m_annotations->openAnnotationFile(custom, true);
    // The file is made unreadable after opening, so any attempt to read it for the edit would
    // fail.
    QVERIFY(TestFiles::write(custom, "garbage"));
    QSignalSpy failed(m_annotations.data(), &Annotations::saveFileFailed);
    const ListSignals edited(m_annotations->annotationsModel());
    // The new text equals the old one, so nothing is read or written and no failure is signalled.
    m_annotations->editAnnotation(1, QStringLiteral("original"));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(edited.count(), 0);
}

// Another program adds and removes notes of an open file: the list follows,
// the rows of the notes that stay are the same entries, and an edit of the
// window reaches the note it shows.
void AnnotationsTest::outsideChangesAreListed() {
    const QString file =
        writeFile(QStringLiteral("shared.xml"),
                  TestFiles::annotationFile(TestFiles::annotationElement("PT1S", "stays") +
                                            TestFiles::annotationElement("PT2S", "goes")));
    m_annotations->openAnnotationFile(file, true);
    const Annotation* stays = entryAt(*m_annotations, 0);
    // The static AnnotationFile functions stand in for another program writing the same file.
    Annotation added;
    added.setRawTime(3000);
    added.setTimeText(QStringLiteral("PT3S"));
    added.setText(QStringLiteral("from elsewhere"));
    // Only the time text and the text are set, and they match the "goes" element written above.
    Annotation gone;
    gone.setTimeText(QStringLiteral("PT2S"));
    gone.setText(QStringLiteral("goes"));
    QString error;
    QVERIFY(AnnotationFile::append(file, added, error));
    QVERIFY(AnnotationFile::remove(file, gone, error));
    // QTRY_COMPARE polls until the manager has noticed the outside writes, or until its timeout.
    QTRY_COMPARE(
        describe(*m_annotations),
        (QStringList{QStringLiteral("00:00:01 stays"), QStringLiteral("00:00:03 from elsewhere")}));
    // The pointer is unchanged: the kept note's row is the same entry, not one built again.
    QCOMPARE(entryAt(*m_annotations, 0), stays);
    m_annotations->editAnnotation(1, QStringLiteral("edited here"));
    QFile read(file);
    QList<Annotation*> entries;
    // AnnotationFile::read fills a list the caller owns, hence the qDeleteAll below.
    QVERIFY(read.open(QIODevice::ReadOnly) && AnnotationFile::read(read, entries));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[1]->text(), QStringLiteral("edited here"));
    qDeleteAll(entries);
    // Its own writes change nothing in the list.
    const ListSignals changed(m_annotations->annotationsModel());
    // Gives any notice of the manager's own edit write time to be handled; none may change the
    // model.
    QTest::qWait(100);
    QCOMPARE(changed.count(), 0);
}

// "Create" on a file that is open (a companion, or the user's own) would
// empty it under the list that shows it.
void AnnotationsTest::openFilesAreNeverCreatedOver() {
    const QByteArray content =
        TestFiles::annotationFile(TestFiles::annotationElement("PT4S", "clerk"));
    const QString clerk = writeFile(QStringLiteral("x-clerk.xml"), content);
    const QString mine = writeFile(QStringLiteral("mine.xml"), content);
    m_annotations->openAnnotationFile(clerk, false);
    m_annotations->openAnnotationFile(mine, true);
    QSignalSpy failed(m_annotations.data(), &Annotations::createAnnotationFileFailed);
    // The second path has "/./" in it: a different string for the same file, so the refusal must
    // not rest on comparing the strings.
    for (const QString& path : {clerk, m_dir->path() + QStringLiteral("/./mine.xml")}) {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("plik jest otwarty"));
        m_annotations->createAnnotationFile(path);
    }
    // Both creates are refused: one over the system file and one over the custom file.
    QCOMPARE(failed.count(), 2);
    QVERIFY(failed.at(0).at(0).toString().startsWith(clerk));
    QCOMPARE(TestFiles::read(clerk), content);
    QCOMPARE(TestFiles::read(mine), content);
    // The refused create did not add a second custom file.
    QCOMPARE(m_annotations->customAnnotationFilesModel().size(), 1);
}

void AnnotationsTest::editFailuresAreReported_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    // No QFile at all: the entry has no file, and the failure names an empty file.
    QTest::newRow("no file") << QString() << QByteArray() << "File is nullptr";
    // The directory does not exist, so the file cannot be opened for reading.
    QTest::newRow("not openable") << "missing-dir/notes.xml" << QByteArray()
                                  << "notes.xml: nie można otworzyć pliku";
    QTest::newRow("not well-formed")
        << "broken.xml" << QByteArray("<ArrayOfAnnotation>") << "broken.xml: niepoprawny XML";
}

void AnnotationsTest::editFailuresAreReported() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QScopedPointer<QFile> file;
    if (!fileName.isEmpty()) {
        file.reset(new QFile(path(fileName)));
        if (!content.isEmpty()) {
            QVERIFY(TestFiles::write(file->fileName(), content));
        }
    }
    // An entry whose file is gone or broken, as no file the manager opens
    // can be: put in the list directly.
    auto* entry = new Annotation;
    entry->setCustom(true);
    entry->setFile(file.data());
    entry->setText(QStringLiteral("old"));
    m_annotations->annotationsModel()->arrange({entry});
    QSignalSpy failed(m_annotations.data(), &Annotations::saveFileFailed);
    const ListSignals changed(m_annotations->annotationsModel());
    // The parser's message text is not fixed, so any critical message is accepted when there is
    // broken content. Otherwise the message must match the expected error.
    if (!content.isEmpty()) {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("."));
    }
    if (content.isEmpty()) {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(error));
    }
    m_annotations->editAnnotation(0, QStringLiteral("new]"));
    QCOMPARE(failed.count(), 1);
    // The first argument is the file name, or an empty string when there is no file. The second
    // argument holds the cause.
    QCOMPARE(failed.at(0).at(0).toString(), file ? file->fileName() : QString());
    QVERIFY2(failed.at(0).at(1).toString().contains(error),
             qPrintable(failed.at(0).at(1).toString()));
    QCOMPARE(changed.count(), 0);
    // The entry keeps what its file holds.
    QCOMPARE(entry->text(), QStringLiteral("old"));
    m_annotations->annotationsModel()->clear();
}

void AnnotationsTest::failedSavesKeepTheOldContent_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("add") << "add";
    QTest::newRow("edit") << "edit";
    QTest::newRow("remove") << "remove";
    QTest::newRow("create over it") << "create";
}

void AnnotationsTest::failedSavesKeepTheOldContent() {
    QFETCH(QString, operation);
    // A file of about 8 KiB on a disk that takes only 4 KiB per file.
    QByteArray body;
    // Sixty notes with non-ASCII text give more than 8000 bytes. Any full rewrite of the file then
    // goes past the 4096-byte limit.
    for (int i = 1; i <= 60; ++i) {
        body += TestFiles::annotationElement("PT" + QByteArray::number(i) + "S",
                                             "notatka numer " + QByteArray::number(i) +
                                                 " — Sąd Okręgowy");
    }
    const QByteArray content = TestFiles::annotationFile(body);
    QVERIFY(content.size() > 8000);
    const QString file = writeFile(QStringLiteral("full.xml"), content);
    m_annotations->openAnnotationFile(file, true);
    // Opened in the parent, so the child starts with these 60 rows.
    QCOMPARE(m_annotations->list().count(), 60);

    // Exit codes: 0 reported as the operation reports failure, 1 not reported.
    const int result = withFileSizeLimit(4096, [&]() {
        if (operation == QLatin1String("add")) {
            QSignalSpy failed(m_annotations.data(), &Annotations::addAnnotationFailed);
            m_annotations->addAnnotation(100000, QStringLiteral("nowa"), 0);
            return failed.count() == 1 &&
                           failed.at(0).at(0).toString().contains(
                               QStringLiteral("full.xml: zapis nie powiódł się")) &&
                           m_annotations->list().count() == 60
                       ? 0
                       : 1;
        }
        if (operation == QLatin1String("edit")) {
            QSignalSpy failed(m_annotations.data(), &Annotations::saveFileFailed);
            m_annotations->editAnnotation(0, QStringLiteral("zmieniona"));
            return failed.count() == 1 && failed.at(0).at(1).toString().contains(
                                              QStringLiteral("zapis nie powiódł się"))
                       ? 0
                       : 1;
        }
        if (operation == QLatin1String("remove")) {
            QSignalSpy failed(m_annotations.data(), &Annotations::saveFileFailed);
            m_annotations->removeAnnotation(0);
            // The row must stay when its removal could not be saved.
            return failed.count() == 1 && m_annotations->list().count() == 60 ? 0 : 1;
        }
        QSignalSpy failed(m_annotations.data(), &Annotations::createAnnotationFileFailed);
        // Larger than the limit is what the old file is, not the new one:
        // an empty document still fits, so the limit is made smaller.
        const rlimit tiny{64, 64};
        // Lowering the limit is allowed under the hard limit of 4096. At 64 bytes even an empty
        // document cannot be written.
        setrlimit(RLIMIT_FSIZE, &tiny);
        m_annotations->createAnnotationFile(file);
        return failed.count() == 1 ? 0 : 1;
    });
    // The child's checks all passed; its changes to the manager died with it.
    QCOMPARE(result, 0);
    // The file on disk is byte for byte the original, whatever the operation.
    QCOMPARE(TestFiles::read(file), content);
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("full.xml")});
}

// Every file read on the loading thread: nothing is listed within the calls;
// then the files arrive in the order they were opened, a failure among them
// reported as it comes, and a file being read counts as open.
void AnnotationsTest::filesReadInTheBackgroundFillTheListInOpeningOrder() {
    m_annotations->setReadInBackgroundFrom(0);
    const QString transcript = writeFile(
        QStringLiteral("t.xml"), transcriptFile(statement("PT2S", {{"mowa", 2}, {"dalej", 3}})));
    const QString notes =
        writeFile(QStringLiteral("n.xml"),
                  TestFiles::annotationFile(TestFiles::annotationElement("PT2S", "uwaga") +
                                            TestFiles::annotationElement("PT1S", "wcześniej")));
    QSignalSpy loading(m_annotations.data(), &Annotations::loadingChanged);
    QSignalSpy failed(m_annotations.data(), &Annotations::loadAnnotationsFailed);
    // Each open returns at once; the missing transcript's failure comes later, from the reading.
    m_annotations->openTranscriptFile(transcript);
    m_annotations->openTranscriptFile(path(QStringLiteral("missing.xml")));
    m_annotations->openAnnotationFile(notes, true);
    // Loading is on while the reads wait, and nothing is listed or filtered yet.
    QVERIFY(m_annotations->loading());
    QCOMPARE(m_annotations->list().count(), 0);
    QVERIFY(m_annotations->filterNames().isEmpty());
    QTest::ignoreMessage(QtWarningMsg, "File already opend as custom file!");
    // A file queued for reading already counts as open, so this second open is refused at once,
    // without waiting.
    m_annotations->openAnnotationFile(notes, true);
    QCOMPARE(failed.count(), 1);
    // The critical log for the missing file comes from the background read, after this point.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("does not exist"));
    // The spy already holds the signal for loading turning on; this waits for loading to turn off.
    QVERIFY(loading.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!m_annotations->loading(), 10000);
    // Loading turned on once and off once across all three reads, not once per file.
    QCOMPARE(loading.count(), 2);
    QCOMPARE(failed.count(), 2);
    // The second failure is the missing transcript, reported as its read ends.
    QVERIFY(failed.last().at(0).toString().contains(QStringLiteral("plik nie istnieje")));
    QStringList names;
    for (QObject* filter : m_annotations->filterNames()) {
        names << qobject_cast<Filter*>(filter)->name();
    }
    // Filters follow the opening order. The missing transcript has no filter.
    QCOMPARE(names, (QStringList{transcript, notes}));
    // "wcześniej" comes first at 1 s even though it is second in its file; the list is sorted by
    // time.
    QCOMPARE(describe(*m_annotations),
             (QStringList{"00:00:01 wcześniej", "00:00:02 [mowa dalej]", "00:00:02 uwaga"}));
    QCOMPARE(m_annotations->customAnnotationFilesModel(), QStringList{notes});
    QVERIFY(entryAt(*m_annotations, 2)->custom());
    // The entry knows the file it came from, which edits and removals need.
    QCOMPARE(entryAt(*m_annotations, 2)->fileName(), notes);
}

// A recording opened while the last one's files are read: they never reach
// the new list, nor their failures the user.
void AnnotationsTest::readsOfAClosedRecordingNeverArrive() {
    m_annotations->setReadInBackgroundFrom(0);
    QByteArray many;
    // Five thousand statements make the read take long enough that clear() comes before it ends.
    for (int i = 0; i < 5000; ++i) {
        many += statement("PT" + QByteArray::number(i) + "S", {{"stara", i}});
    }
    const QString old = writeFile(QStringLiteral("old.xml"), transcriptFile(many));
    const QString fresh =
        writeFile(QStringLiteral("fresh.xml"),
                  TestFiles::annotationFile(TestFiles::annotationElement("PT7S", "nowa rozprawa")));
    QSignalSpy failed(m_annotations.data(), &Annotations::loadAnnotationsFailed);
    QSignalSpy loading(m_annotations.data(), &Annotations::loadingChanged);
    m_annotations->openTranscriptFile(old);
    m_annotations->openTranscriptFile(path(QStringLiteral("missing.xml")));
    m_annotations->clear();
    // Loading turned on with the first open and off with clear(); the reads still running are
    // dropped.
    QCOMPARE(loading.count(), 2);
    QVERIFY(!m_annotations->loading());
    // The same file, opened again for the new recording, is not "already open".
    m_annotations->openTranscriptFile(old);
    m_annotations->clear();
    // Opened as a system file, the fresh file adds no custom file.
    m_annotations->openAnnotationFile(fresh, false);
    QVERIFY(m_annotations->loading());
    // One loading thread, reads in order: the dropped ones were done first.
    QTRY_VERIFY_WITH_TIMEOUT(!m_annotations->loading(), 10000);
    // Only the new recording's note is listed; nothing from old.xml arrives.
    QCOMPARE(describe(*m_annotations), QStringList{"00:00:07 nowa rozprawa"});
    QCOMPARE(m_annotations->filterNames().size(), 1);
    // The missing file's failure belonged to a dropped reading, so it is never reported.
    QCOMPARE(failed.count(), 0);
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication and no GUI. Its event loop delivers
// the queued signals that QTRY and the spies wait for.
QTEST_GUILESS_MAIN(AnnotationsTest)
#include "AnnotationsTest.moc"
