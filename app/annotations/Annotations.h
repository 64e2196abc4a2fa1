#pragma once

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

#include "annotations/AnnotationFile.h"
#include "annotations/AnnotationListModel.h"
#include "annotations/AnnotationLoader.h"

class Annotation;
class Filter;
class QFile;

// The annotation and transcript files of the open recording, one Filter per
// file, and the merged list of all their entries in time order
// (annotationsModel), which the panel shows and the PDF export prints.
// System files (the recording's companions) and transcripts are read-only;
// custom files (created or opened by the user) take added, edited and
// removed notes and can be closed one by one.
//
// The manager is the one owner of every write: notes are added, edited and
// removed, and files hidden, only through its operations, which write the
// files and tell the list what changed. Failures the user must see are
// reported through the failure signals; after a failure the lists are as they
// were.
//
// Other programs may write the same files: every write changes only the one
// note meant, under the file's lock (AnnotationFile), and the manager watches
// its annotation files and lists again what another program changed.
//
// Files are read away from the user-interface thread (AnnotationLoader) when
// they are large, or when other reads are still under way: the list fills in
// once a file has been read, the files in the order they were opened, while
// the window stays responsive (`loading` meanwhile). clear() drops the reads
// under way, so that a file of the recording closed never reaches the list.
// Small files are read at once, within the call.
//
// It knows nothing of the player: the position to highlight and the longest
// transcript piece reach it as values (setPlaybackPosition,
// setPhraseMaxLength).
//
// Thread: everything runs on the user-interface thread, but the reading of
// large files. Ownership: the
// manager owns the file objects and the filters, and the list its entries;
// the filter list and the file names it hands out are copies.
class Annotations : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> filterNames READ filterNames NOTIFY filterNamesChanged)
    Q_PROPERTY(AnnotationListModel* annotationsModel READ annotationsModel CONSTANT)
    Q_PROPERTY(QStringList customAnnotationFilesModel READ customAnnotationFilesModel NOTIFY
                   customAnnotationFilesModelChanged)
    // The custom files as the file box shows them: read-only ones (the file,
    // or its folder) marked "(tylko do odczytu)".
    Q_PROPERTY(QStringList customAnnotationFileLabels READ customAnnotationFileLabels NOTIFY
                   customAnnotationFilesModelChanged)
    // Files opened are still being read.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    explicit Annotations(QObject* parent = nullptr);
    ~Annotations() override;

    // The refusal of a second note in the same second of a file.
    static QString duplicateNoteMessage();

    QList<QObject*> filterNames() const;
    AnnotationListModel* annotationsModel() { return &m_list; }
    const AnnotationListModel& list() const { return m_list; }
    QStringList customAnnotationFilesModel() const { return m_customFileNames; }
    QStringList customAnnotationFileLabels() const;
    // The user's time shift in seconds.
    int timeShift() const { return m_timeShift; }
    bool loading() const { return !m_loading.isEmpty(); }

    // Files of at least `bytes` are read on the loading thread (the list
    // fills in later, the failure comes later); smaller ones at once when no
    // read is under way. 0 reads every file there; a negative value none, for
    // callers without an event loop to wait in. Default kReadInBackgroundFrom.
    void setReadInBackgroundFrom(qint64 bytes);
    static constexpr qint64 kReadInBackgroundFrom = 256 * 1024;

    // Closes every file and deletes every entry and filter; the time shift
    // and the longest piece stay.
    void clear();
    // Opens the recording's companion files "-clerk.xml" and "-judge.xml" as
    // system files: named after the recording's file name up to its first
    // dot, without a trailing "_MIXED", in its directory; those that do not
    // exist are left out.
    void openCompanionFiles(const QString& recording);
    // Reads an annotation file as a custom (editable) or system file; a file
    // open (or being read) as either is refused.
    void openAnnotationFile(const QString& path, bool custom);
    void openTranscriptFile(const QString& path);
    // Creates the file and opens it as a custom file. An existing file is
    // replaced by an empty one, or with KeepExisting opened as it is; a file
    // that is open (of any kind) is refused.
    void
    createAnnotationFile(const QString& path,
                         AnnotationFile::Creation creation = AnnotationFile::Creation::Replace);
    // Closes the custom file at `index` with its entries.
    void closeAnnotationFile(int index);

    // Adds a note at `timestamp` cut to whole seconds to the custom file at
    // `fileIndex`; a note of that file at the same time is refused.
    void addAnnotation(qint64 timestamp, const QString& text, int fileIndex);
    // Replaces the text of the custom entry at `index` of the list, in its
    // file too. A save that fails is logged and reported through
    // saveFileFailed; the entry keeps the text its file holds.
    void editAnnotation(int index, const QString& text);
    // Removes the entry at `index` of the list, from its file too when it is
    // a custom entry; an entry its file still holds after a failed save stays
    // (reported through saveFileFailed).
    void removeAnnotation(int index);

    // The playback position in ms: the transcript statements that hold it
    // highlight the phrase being spoken.
    void setPlaybackPosition(qint64 ms);
    // Transcript statements longer than `seconds` are cut into pieces at the
    // next ordering; below 2 s nothing is cut.
    void setPhraseMaxLength(int seconds);

public Q_SLOTS:
    // Shifts the entries of the files written against another clock (the
    // companions, the transcripts) by `seconds`; entries read later get the
    // same shift. The entries of custom files are not moved: their notes are
    // stamped with the recording's position, so a note added now is listed,
    // jumped to and stored at the moment it was added, shift or not. The
    // list is ordered again.
    void timeDelta(int seconds);
    // Switches the file named `fileName` off (hidden) or on: its filter and
    // every entry of it.
    void setHidden(const QString& fileName, bool hidden);
    // The hidden flag of the filter of the custom file at `index`.
    bool isHiddenFile(int index) const;

Q_SIGNALS:
    void customAnnotationFilesModelChanged();
    void filterNamesChanged();
    void loadingChanged();
    void addAnnotationFailed(const QString& message = QString());
    void createAnnotationFileFailed(const QString& message = QString());
    void loadAnnotationsFailed(const QString& message = QString());
    // An edit or a removal could not be saved: the file's name (empty when
    // the entry has none) and what failed (naming the file and the cause).
    void saveFileFailed(const QString& fileName, const QString& errorText);

private:
    QFile* customFileAt(int index) const;
    // Whether `path` names a file the manager has open, of any kind.
    bool isOpen(const QString& path) const;
    // Lists the watched file at `path` again after another program changed it.
    void reloadFile(const QString& path);
    // Reads the file at once or on the loading thread, as its size and the
    // reads under way say.
    void load(const std::shared_ptr<FileRead>& read);
    void loaded(const std::shared_ptr<FileRead>& read);
    // Lists what `read` gave, with a file object and a filter of its own, or
    // reports its failure.
    void show(FileRead& read);
    // Gives each read entry the time shift and the filter's colour and
    // appends it to `entries`; a statement is deleted instead when `entries`
    // holds its duplicate.
    void appendEntries(const QList<Annotation*>& read, const Filter& filter,
                       QList<Annotation*>& entries) const;
    QColor colorOf(const QFile& file) const;
    // The time shift in ms that `entry` gets from the user's setting.
    qint64 shiftFor(const Annotation& entry) const;
    // Sorts `entries` by time, cuts long statements and splits statements at
    // notes; the statements cut are added to `changed`.
    void order(QList<Annotation*>& entries, QSet<const Annotation*>& changed) const;
    void splitLongEntries(QList<Annotation*>& entries, QSet<const Annotation*>& changed) const;
    static void splitAtAnnotations(QList<Annotation*>& entries, QSet<const Annotation*>& changed);
    // Cuts `entry`'s statement at `atMs` (phrase time); the piece, if any, is
    // a new entry shifted, coloured and shown like `entry`, which is then
    // added to `changed`. The caller places it.
    static Annotation* cut(Annotation& entry, qint64 atMs, bool newIdentity,
                           QSet<const Annotation*>& changed);
    // Merges pieces cut at notes that follow each other again; the pieces
    // merged away leave `entries` (the list deletes them).
    static void rejoin(QList<Annotation*>& entries, QSet<const Annotation*>& changed);
    // Shows `entries` in the list, after ordering them.
    void showOrdered(QList<Annotation*> entries);
    void appendFilter(Filter* filter);

    int m_timeShift = 0;
    int m_phraseMaxLength = 0;
    AnnotationListModel m_list;
    QStringList m_customFileNames;
    QList<QFile*> m_customFiles;
    QList<QFile*> m_systemFiles;
    QList<QFile*> m_transcriptFiles;
    QList<Filter*> m_filters;
    // The open annotation files (custom and system).
    QFileSystemWatcher m_watcher;
    qint64 m_readInBackgroundFrom = kReadInBackgroundFrom;
    // The reads under way, in the order they were started.
    QList<std::shared_ptr<FileRead>> m_loading;
    AnnotationLoader m_loader;
};
