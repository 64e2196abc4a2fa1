#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Player;

// The annotation and transcript files of the open recording and their merged
// entry list. Lives on the user-interface thread; owned by the Player.
// (Interface placeholder until the annotation files are read and written.)
class Annotations : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> filterNames READ filterNames NOTIFY filterNamesChanged)
    Q_PROPERTY(
        QList<QObject*> annotationsModel READ annotationsModel NOTIFY annotationsModelChanged)
    Q_PROPERTY(QStringList customAnnotationFilesModel READ customAnnotationFilesModel NOTIFY
                   customAnnotationFilesModelChanged)

public:
    explicit Annotations(Player* player);

    QList<QObject*> filterNames() const { return {}; }
    QList<QObject*> annotationsModel() const { return {}; }
    QStringList customAnnotationFilesModel() const { return {}; }

    void clear() {}
    void addAnnotation(qint64, const QString&, int) {}
    void createAnnotationFile(const QString&) {}
    void openAnnotationFile(const QString& path, bool custom);
    void openTranscriptFile(const QString&) {}
    void closeAnnotationFile(int) {}
    void removeAnnotation(int) {}

Q_SIGNALS:
    void annotationsModelChanged();
    void customAnnotationFilesModelChanged();
    void filterNamesChanged();
    void addAnnotationFailed(const QString& message = QString());
    void createAnnotationFileFailed(const QString& message = QString());
    void loadAnnotationsFailed(const QString& message = QString());
    // Placeholder: the paths asked to open, until files are read.
    void openRequested(const QString& path, bool custom);
};
