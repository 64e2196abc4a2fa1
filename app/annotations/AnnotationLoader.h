#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

#include "annotations/FileRead.h"

// Reads note and transcript files (FileRead) away from the user-interface
// thread: one worker thread takes the reads in the order they were started,
// so they finish in that order, and hands each result back to the
// user-interface thread through a queued call, where `loaded` is emitted.
// dropAll() starts a new generation: the reads of earlier ones stop early and
// none of them is delivered, so a file of the recording closed never reaches
// the list of the next.
//
// Thread: created, used and destroyed on the user-interface thread; `loaded`
// comes on it. read() is also callable on its own, on any thread.
class AnnotationLoader : public QObject {
    Q_OBJECT

public:
    explicit AnnotationLoader(QObject* parent = nullptr);
    // Stops the read under way (it stops early) and waits for it; nothing
    // more is delivered.
    ~AnnotationLoader() override;

    // Reads `file` on the worker; `loaded` follows unless dropped first.
    void start(const std::shared_ptr<FileRead>& file);
    // Drops every read started so far.
    void dropAll();

    // Opens and reads the file `read` names, filling its outcome; stops
    // early, failing, when `cancelled` answers true. Messages for the log are
    // written where each failure is found.
    static void read(FileRead& read, const std::function<bool()>& cancelled = {});

Q_SIGNALS:
    // A read of the current generation is done, well or not.
    void loaded(const std::shared_ptr<FileRead>& read);

private:
    void deliver(const std::shared_ptr<FileRead>& read);

    std::atomic<quint64> m_generation{0};
    // Last member: its thread is stopped before the rest goes.
    QThreadPool m_worker;
};
