// The annotation manager's cost on a long hearing: loading a transcript of
// 10,000 statements and 60,000 phrases into a list that already holds 200
// notes (read, sort, cut statements longer than 30 s, split at the notes),
// adding one note to it, and one playback position report from the Player to
// the list, alone and with the panel's search holding a query. Real files in
// a temporary directory, the real Player, manager, list and search; medians
// and maxima of wall time over the runs.
//
//   gui-annotation-load [RUNS]     (default 11)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <veradin_player.h>

#include "annotations/Annotation.h"
#include "annotations/AnnotationMarks.h"
#include "annotations/AnnotationSearch.h"
#include "annotations/Annotations.h"
#include "player/Player.h"

namespace {

constexpr int kStatements = 10000;
constexpr int kPhrasesPerStatement = 6;
constexpr int kNotes = 200;
// Every 25th statement is long (a phrase every 15 s: 75 s, three pieces at
// 30 s); the others have a phrase every second.
constexpr int kLongEvery = 25;

struct Hearing {
    QByteArray transcript;
    QByteArray notes;
    // A position inside the last statement, and the first second with no note.
    qint64 lateMs = 0;
};

Hearing makeHearing() {
    Hearing hearing;
    QByteArray& t = hearing.transcript;
    QByteArray& n = hearing.notes;
    t = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Transcripts>\n";
    n = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfAnnotation>\n";
    qint64 start = 0;
    int notes = 0;
    for (int i = 0; i < kStatements; ++i) {
        const int step = i % kLongEvery == 0 ? 15 : 1;
        t += " <Transcript Time=\"PT" + QByteArray::number(start) +
             "S\"><Role>Świadek</Role><Function>świadek</Function><Person><Name>Jan</Name>"
             "<Surname>Kowalski</Surname></Person>\n";
        for (int p = 0; p < kPhrasesPerStatement; ++p) {
            t += "  <Phrase Time=\"PT" + QByteArray::number(start + p * step) +
                 "S\">Wysoki Sądzie, zeznaję, że tego dnia byłem w domu, zdanie " +
                 QByteArray::number(p) + ".</Phrase>\n";
        }
        t += " </Transcript>\n";
        if (i % (kStatements / kNotes) == 1 && notes < kNotes) {
            n += " <Annotation Time=\"PT" + QByteArray::number(start + 2) +
                 "S\"><Text><![CDATA[Uwaga protokolanta numer " + QByteArray::number(notes) +
                 "]]></Text><System>false</System><Protocol>false</Protocol></Annotation>\n";
            ++notes;
        }
        hearing.lateMs = (start + 2) * 1000 + 500;
        start += (kPhrasesPerStatement - 1) * step + 1 + 1;
    }
    t += "</Transcripts>\n";
    n += "</ArrayOfAnnotation>\n";
    return hearing;
}

bool write(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

struct Figures {
    double median;
    double max;
};

// Milliseconds of `work` over `runs` runs, `prepare` before each, untimed.
Figures measure(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 11;
    QTemporaryDir dir;
    const Hearing hearing = makeHearing();
    const QString transcript = dir.filePath(QStringLiteral("hearing-transcript.xml"));
    const QString notes = dir.filePath(QStringLiteral("hearing-notes.xml"));
    if (!dir.isValid() || !write(transcript, hearing.transcript) || !write(notes, hearing.notes)) {
        std::fputs("cannot write the hearing's files\n", stderr);
        return 1;
    }
    if (vdn_initialize(nullptr) != VDN_SUCCESS) {
        std::fputs("cannot initialise the engine\n", stderr);
        return 1;
    }
    int entries = 0;
    {
        Player player;
        player.setPhraseMaxLength(30);
        Annotations& annotations = *player.annotations();
        // Read within the call, so that each load is timed whole.
        annotations.setReadInBackgroundFrom(-1);
        const auto openNotes = [&]() {
            annotations.clear();
            annotations.openAnnotationFile(notes, true);
        };
        const Figures load =
            measure(runs, openNotes, [&]() { annotations.openTranscriptFile(transcript); });
        entries = annotations.list().count();

        // Each run adds a note after the last statement; the previous run's
        // note is taken away again, untimed, so that every run adds to the
        // same list and file.
        const qint64 second = hearing.lateMs / 1000 * 1000 + 1000;
        const auto removeAdded = [&]() {
            const QList<Annotation*>& list = annotations.list().entries();
            for (int i = list.size() - 1; i >= 0; --i) {
                if (list.at(i)->timeValue() == second) {
                    annotations.removeAnnotation(i);
                    break;
                }
            }
            QCoreApplication::sendPostedEvents();
        };
        // What the add leaves to the event loop's next turn is part of it.
        const auto addNote = [&]() {
            annotations.addAnnotation(second, QStringLiteral("Nowa uwaga"), 0);
            QCoreApplication::sendPostedEvents();
        };
        const Figures add = measure(runs, removeAdded, addNote);
        if (annotations.list().count() != entries + 1) {
            std::fputs("the note was not added\n", stderr);
            return 1;
        }

        qint64 position = 0;
        const Figures report = measure(
            runs * 10, [&]() { position = (position + 7777777) % hearing.lateMs; },
            [&]() { Q_EMIT player.playbackPositionChanged(position); });

        // The panel's search holding a query: a report must not search again;
        // an add does, over the whole list.
        Figures searching{};
        Figures addSearching{};
        {
            AnnotationSearch search;
            search.setModel(annotations.annotationsModel());
            search.setQuery(QStringLiteral("zdanie 3"));
            searching = measure(
                runs * 10, [&]() { position = (position + 7777777) % hearing.lateMs; },
                [&]() { Q_EMIT player.playbackPositionChanged(position); });
            addSearching = measure(runs, removeAdded, addNote);
        }

        // The slider's marks over the whole list, without the search: laid
        // out again for a new groove width (a resize) and after adding a note;
        // a position report with the marks listening.
        AnnotationMarks marks;
        marks.setSource(annotations.annotationsModel());
        marks.setFrom(0);
        marks.setTo(static_cast<qreal>(hearing.lateMs + 2000));
        int width = 1000;
        // The marks lay out in the event loop's next turn.
        const Figures layOut = measure(
            runs, [&]() { width = width == 1000 ? 1001 : 1000; },
            [&]() {
                marks.setWidth(width);
                QCoreApplication::sendPostedEvents();
            });
        const int markCount = marks.count();
        const Figures addWithMarks = measure(runs, removeAdded, addNote);
        const Figures markedReport = measure(
            runs * 10, [&]() { position = (position + 7777777) % hearing.lateMs; },
            [&]() { Q_EMIT player.playbackPositionChanged(position); });

        std::printf("transcript: %d statements, %d phrases (%.1f MB); notes: %d; "
                    "entries after loading: %d\n",
                    kStatements, kStatements * kPhrasesPerStatement,
                    static_cast<double>(hearing.transcript.size()) / 1e6, kNotes, entries);
        std::printf("| measurement | median ms | max ms | runs |\n|---|---|---|---|\n");
        std::printf("| load the transcript | %.1f | %.1f | %d |\n", load.median, load.max, runs);
        std::printf("| add one note | %.2f | %.2f | %d |\n", add.median, add.max, runs);
        std::printf("| one position report | %.3f | %.3f | %d |\n", report.median, report.max,
                    runs * 10);
        std::printf("| one position report, search holding a query | %.3f | %.3f | %d |\n",
                    searching.median, searching.max, runs * 10);
        std::printf("| add one note, search holding a query | %.2f | %.2f | %d |\n",
                    addSearching.median, addSearching.max, runs);
        std::printf("| slider marks: lay out %d entries into %d marks | %.2f | %.2f | %d |\n",
                    entries, markCount, layOut.median, layOut.max, runs);
        std::printf("| add one note, slider marks following | %.2f | %.2f | %d |\n",
                    addWithMarks.median, addWithMarks.max, runs);
        std::printf("| one position report, slider marks following | %.3f | %.3f | %d |\n",
                    markedReport.median, markedReport.max, runs * 10);
    }
    vdn_shutdown();
    return 0;
}
