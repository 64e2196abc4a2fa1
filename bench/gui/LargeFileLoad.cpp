// Loading one large note or transcript file into the annotation panel's list
// as the window does: the manager with its list, the slider's marks and the
// search following the list, inside a running event loop. Reports the wall
// time from the call until the list holds `entries` rows, the longest time
// the event loop was held up meanwhile (a 10 ms timer's lateness: what the
// user sees as a frozen window) and the peak resident memory of the process.
// Files from bench/make-large-notes.py.
//
//   gui-large-load notes|transcript FILE ENTRIES [QUERY]
//
// With QUERY the panel's search holds it while the file loads.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

#include "annotations/AnnotationMarks.h"
#include "annotations/AnnotationSearch.h"
#include "annotations/Annotations.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    if (argc != 4 ||
        (std::strcmp(argv[1], "notes") != 0 && std::strcmp(argv[1], "transcript") != 0)) {
        std::fputs("usage: gui-large-load notes|transcript FILE ENTRIES [QUERY]\n", stderr);
        return 2;
    }
    const bool notes = std::strcmp(argv[1], "notes") == 0;
    const QString path = QString::fromLocal8Bit(argv[2]);
    const int wanted = QByteArray(argv[3]).toInt();

    Annotations annotations;
    AnnotationMarks marks;
    marks.setSource(annotations.annotationsModel());
    marks.setWidth(1000);
    marks.setFrom(0);
    marks.setTo(1e10);
    AnnotationSearch search;
    search.setModel(annotations.annotationsModel());
    if (argc == 5) {
        search.setQuery(QString::fromLocal8Bit(argv[4]));
    }

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestStall = 0;
    qint64 filledAt = -1;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&]() {
        const qint64 now = clock.elapsed();
        longestStall = std::max(longestStall, now - lastTick - 10);
        lastTick = now;
    });
    const auto filled = [&]() {
        if (filledAt < 0 && annotations.list().count() >= wanted) {
            filledAt = clock.elapsed();
            // One more tick, so that a stall that ends with the filling counts.
            QTimer::singleShot(0, &application, &QCoreApplication::quit);
        }
    };
    QObject::connect(annotations.annotationsModel(), &AnnotationListModel::countChanged, filled);
    QObject::connect(&annotations, &Annotations::loadAnnotationsFailed, [&]() {
        std::fputs("the file did not load\n", stderr);
        application.exit(1);
    });
    QTimer::singleShot(0, [&]() {
        clock.start();
        ticks.start();
        if (notes) {
            annotations.openAnnotationFile(path, true);
        } else {
            annotations.openTranscriptFile(path);
        }
    });
    if (application.exec() != 0) {
        return 1;
    }
    const qint64 stall = std::max(longestStall, clock.elapsed() - lastTick - 10);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: %d entries listed in %lld ms; event loop held up at most %lld ms; "
                "peak resident %.0f MiB\n",
                argv[1], annotations.list().count(), static_cast<long long>(filledAt),
                static_cast<long long>(stall), static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
