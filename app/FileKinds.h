#pragma once

#include <QObject>
#include <QUrl>

// Tells what a file dropped on the window is, by its content: a recording
// (Ogg or Matroska/WebM), an annotation file or a transcript. Stateless;
// user-interface thread.
class FileKinds : public QObject {
    Q_OBJECT

public:
    enum Kind { KIND_UNKNOWN = 0, KIND_RECORDING = 1, KIND_ANNOTATIONS = 2, KIND_TRANSCRIPT = 3 };
    Q_ENUM(Kind)

    explicit FileKinds(QObject* parent = nullptr);

    static Kind kindOfFile(const QString& path);

public Q_SLOTS:
    // The kind of the local file the URL names.
    int kindOf(const QUrl& url) const;
};
