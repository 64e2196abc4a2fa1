#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Annotation;
class Filter;
class Player;
class QFile;
class Transcript;

// The annotation and transcript files of the open recording, one Filter per
// file, and the merged list of all their entries in time order, which the
// panel shows and the PDF export prints. System files (the recording's
// companions) and transcripts are read-only; custom files (created or opened
// by the user) take added, edited and removed notes and can be closed one by
// one. Failures the user must see are reported through the three failure
// signals; after a failure the lists are as they were.
//
// Thread: everything runs on the user-interface thread. Ownership: the
// manager owns the file objects, the entries and the filters; the lists it
// hands out are copies. The Player owns the manager and outlives it.
class Annotations : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> filterNames READ filterNames NOTIFY filterNamesChanged)
    Q_PROPERTY(
        QList<QObject*> annotationsModel READ annotationsModel NOTIFY annotationsModelChanged)
    Q_PROPERTY(QStringList customAnnotationFilesModel READ customAnnotationFilesModel NOTIFY
                   customAnnotationFilesModelChanged)

public:
    // The player is the QObject parent; its phraseMaxLength is read at every
    // ordering and its playbackPositionChanged drives the transcript entries.
    explicit Annotations(Player* player);
    ~Annotations() override;

    QList<QObject*> filterNames() const;
    QList<QObject*> annotationsModel() const;
    QStringList customAnnotationFilesModel() const { return m_customFileNames; }

    // Closes every file and deletes every entry and filter; the time shift
    // stays.
    void clear();
    // Adds a note at `timestamp` cut to whole seconds to the custom file at
    // `fileIndex`; a note of that file at the same time is refused.
    void addAnnotation(qint64 timestamp, const QString& text, int fileIndex);
    // Creates (or empties) the file and opens it as a custom file.
    void createAnnotationFile(const QString& path);
    // Reads an annotation file as a custom (editable) or system file.
    void openAnnotationFile(const QString& path, bool custom);
    void openTranscriptFile(const QString& path);
    // Closes the custom file at `index` with its entries.
    void closeAnnotationFile(int index);
    // Removes the entry at `index` of the merged list, from its file too when
    // it is a custom entry; an entry its file still holds after a failed save
    // stays.
    void removeAnnotation(int index);

public Q_SLOTS:
    // Shifts every entry by `seconds`; new entries get the same shift.
    void timeDelta(int seconds);
    // Sets the hidden flag of every entry of the file named `fileName`.
    void setHidden(const QString& fileName, bool hidden);
    // The hidden flag of the filter of the custom file at `index`.
    bool isHiddenFile(int index);

Q_SIGNALS:
    void annotationsModelChanged();
    void customAnnotationFilesModelChanged();
    void filterNamesChanged();
    void addAnnotationFailed(const QString& message = QString());
    void createAnnotationFileFailed(const QString& message = QString());
    void loadAnnotationsFailed(const QString& message = QString());

private:
    QFile* customFileAt(int index) const;
    // The file opened read-only; null (deleted, after a critical message
    // naming `openFailure` or the missing file) when it cannot be.
    static QFile* openForReading(const QString& path, const char* openFailure);
    // Gives each read entry the time shift and the filter's colour and
    // appends it, or deletes it when the list holds its duplicate.
    void appendEntries(const QList<Annotation*>& read, const Filter& filter);
    QColor colorOf(const QFile& file) const;
    bool isDuplicate(const Annotation& entry) const;
    void connectToPosition(Transcript* transcript);
    // Splits `entry` at `atMs` (phrase time); the piece, if any, is connected
    // and shifted and hidden like the entry. The caller places it.
    Transcript* cut(Transcript& entry, qint64 atMs, bool newIdentity);
    void order();
    void splitLongEntries();
    void splitAtAnnotations();
    void rejoin();
    void appendFilter(Filter* filter);

    int m_timeShift = 0;
    Player* m_player;
    QList<Annotation*> m_entries;
    QStringList m_customFileNames;
    QList<QFile*> m_customFiles;
    QList<QFile*> m_systemFiles;
    QList<QFile*> m_transcriptFiles;
    QList<Filter*> m_filters;
};
