#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVector>
#include <QVideoFrame>

#include <atomic>

#include "annotations/AnnotationPrinter.h"
#include "annotations/Annotations.h"
#include "mixer/Mixer.h"
#include "player/FragmentExport.h"
#include "video/VideoSource.h"

struct vdn_video_frame;

// The one object through which the views drive playback. Owns one engine
// instance and the annotation manager, mixer and video source that QML reaches
// through it.
//
// Threads: every slot, property read and the constructor and destructor run on
// the user-interface thread. The engine's callbacks arrive on its threads; they
// only copy, store an atomic and emit signals, and everything that must run on
// the user-interface thread is reached through queued connections. A callback
// never waits for the user-interface thread, which may be parked in a control
// call waiting for the engine's threads.
class Player : public QObject {
    Q_OBJECT
    Q_PROPERTY(Annotations* annotations READ annotations NOTIFY unneeded)
    Q_PROPERTY(Mixer* mixer READ mixer NOTIFY unneeded)
    Q_PROPERTY(VideoSource* videoSource READ videoSource NOTIFY unneeded)
    Q_PROPERTY(FragmentExport* fragmentExport READ fragmentExport NOTIFY unneeded)
    Q_PROPERTY(qint64 playbackDuration READ playbackDuration NOTIFY playbackDurationChanged)
    Q_PROPERTY(qint64 playbackPosition READ playbackPosition NOTIFY playbackPositionChanged)
    Q_PROPERTY(qint64 playbackStart READ playbackStart NOTIFY playbackStartChanged)
    Q_PROPERTY(State playbackState READ playbackState NOTIFY playbackStateChanged)
    Q_PROPERTY(QString playbackEndString READ playbackEndString NOTIFY playbackEndStringChanged)
    Q_PROPERTY(QString playbackPositionString READ playbackPositionString NOTIFY
                   playbackPositionStringChanged)
    Q_PROPERTY(QString lastLoadedDir READ lastLoadedDir NOTIFY lastLoadedDirChanged)
    Q_PROPERTY(Speed playbackSpeed READ playbackSpeed NOTIFY playbackSpeedChanged)
    Q_PROPERTY(int phraseMaxLength READ phraseMaxLength WRITE setPhraseMaxLength NOTIFY
                   phraseMaxLengthChanged)
    Q_PROPERTY(
        int resumeBackstep READ resumeBackstep WRITE setResumeBackstep NOTIFY resumeBackstepChanged)
    Q_PROPERTY(QString recordingName READ recordingName NOTIFY recordingNameChanged)
    Q_PROPERTY(qint64 loopStart READ loopStart NOTIFY loopChanged)
    Q_PROPERTY(qint64 loopEnd READ loopEnd NOTIFY loopChanged)

public:
    enum State { STATE_CLOSED = 0, STATE_STOPPED = 1, STATE_PLAYING = 2, STATE_PAUSED = 3 };
    Q_ENUM(State)
    enum Speed { SPEED_HALF = 0, SPEED_NORMAL = 1, SPEED_DOUBLE = 2 };
    Q_ENUM(Speed)

    // Creates the engine instance; vdn_initialize must have succeeded. A failed
    // creation is logged and leaves the Player without an engine.
    explicit Player(QObject* parent = nullptr);
    ~Player() override;

    Annotations* annotations() { return &m_annotations; }
    Mixer* mixer() { return &m_mixer; }
    VideoSource* videoSource() { return &m_videoSource; }
    FragmentExport* fragmentExport() { return &m_fragmentExport; }
    qint64 playbackDuration() const { return m_playbackDuration; }
    qint64 playbackPosition() const { return m_playbackPosition; }
    qint64 playbackStart() const { return m_playbackStart; }
    State playbackState() const { return static_cast<State>(m_playbackState.load()); }
    Speed playbackSpeed() const { return static_cast<Speed>(m_playbackSpeed.load()); }
    QString playbackEndString() const { return m_playbackEndString; }
    QString playbackPositionString() const { return m_playbackPositionString; }
    QString lastLoadedDir() const { return m_lastLoadedDir; }
    // Written once by QML at creation; handed to the annotation manager.
    int phraseMaxLength() const { return m_phraseMaxLength; }
    void setPhraseMaxLength(int seconds);
    // Seconds that playing again after a pause goes back first (0 to 10;
    // 0 resumes where playback paused). Set from the settings dialog.
    int resumeBackstep() const { return m_resumeBackstep; }
    void setResumeBackstep(int seconds);
    // The open recording's file name without its folder; empty when none is open.
    QString recordingName() const { return m_recordingName; }
    // The A-B loop's ends in ms on the recording's time line, -1 while unset.
    // Playback that reaches the end goes back to the start until the loop
    // is cleared.
    qint64 loopStart() const { return m_loopStart; }
    qint64 loopEnd() const { return m_loopEnd; }

    // The text after "Otwarcie pliku nie powiodło się: " for a failed open.
    static QString openFailureReason(int code);
    // The cause vdn_open_refusal names, or empty when it names none.
    static QString refusalReason(int refusal, const QString& codec);

public Q_SLOTS:
    void openRecord(const QUrl& url);
    void openFile(const QString& fileName);
    // What the user's choice of a recording does, from a dialog, the recent
    // list, a drop or the command line: open it, then play.
    void openAndPlay(const QUrl& url);
    void openTranscriptFile(const QUrl& url);
    // The note writes of the views, forwarded to the annotation manager.
    void addAnnotation(qlonglong timestamp, const QString& text, int fileIndex);
    void editAnnotation(int index, const QString& text);
    // A name without an extension gets ".xml"; an existing file of that
    // name is refused, not emptied.
    void createAnnotationFile(const QUrl& url);
    void openAnnotationFile(const QUrl& url);
    void closeAnnotationFile(int index);
    void removeAnnotation(int index);
    void play();
    void stop();
    void pause();
    void refreshPlaybackPosition();
    // Reads every channel's level into the mixer's meters and speaking
    // indicators; also done with every position read.
    void refreshLevels();
    void seek(qlonglong ms);
    // As seek, but a paused recording stays paused at ms (and a playing one
    // plays on): lining up a place before a note.
    void moveTo(qlonglong ms);
    // Goes back `seconds` and plays from there, not before the beginning
    // (nor before an A-B loop's start).
    void replay(int seconds);
    // The loop key: sets the loop's start at the position, then its end (the
    // two in time order; playback goes back to the start at once), then
    // clears the loop.
    void markLoop();
    void clearLoop();
    // Moves to the next (direction 1) or previous (-1) entry the annotation
    // list shows, from the position, keeping the state. The previous one is
    // the one before the entry just reached, not that entry again.
    void jumpToEntry(int direction);
    // The go-to box: moves to a typed time (TimeText::typedMs), keeping the state.
    // Returns an empty text, or why it did not move (in Polish, for the box).
    QString goTo(const QString& typed);
    void setMasterVolume(float volume);
    // Writes the open recording from the typed time `from` to `to` (as the
    // go-to box takes them) as heard now, into `target` (format as
    // FragmentExport::Format). Returns an empty text when the export
    // started, or why not (in Polish, for the dialog).
    QString exportFragment(const QString& from, const QString& to, int format, const QUrl& target);
    // The export dialog's first file: beside the recording, named after it.
    QString suggestedExportPath(int format) const;
    // `path` with the extension of `format` (FragmentExport::Format).
    QString withExportExtension(const QString& path, int format) const;
    // A time as the export dialog shows it, to the millisecond.
    QString msToTypedTime(qlonglong ms) const;
    // The local path of a file URL, in the system's separators.
    QString localFile(const QUrl& url) const { return localPath(url); }
    void ffw();
    void rewind();
    // Moves the position by deltaMs (negative goes back), not before the
    // beginning; a paused recording stays paused.
    void skip(qlonglong deltaMs);
    // Prints what the annotation list shows, headed by the recording's name,
    // the date and the time shift, to a PDF that gets its name only once it
    // is whole; a name without an extension gets ".pdf". A failure is
    // reported through printFailed.
    void printAnnotations(const QUrl& url);
    // Writes the entries the list shows (hidden files left out) to a CSV
    // table for spreadsheets (AnnotationCsv); a failure is reported through
    // exportAnnotationsFailed and leaves an existing file as it was.
    void exportAnnotationsCsv(const QUrl& url);
    void setSpeed(int speed);
    QString doubleToTimeString(double position) const;
    QString msToTimeString(qlonglong ms) const;

Q_SIGNALS:
    // Never emitted: the three member object pointers never change.
    void unneeded();
    // Emitted on the engine's video thread.
    void frameReady(const QVideoFrame& frame);
    // Emitted on the thread of the control call or the end of the file.
    void frameClear();
    void playbackDurationChanged();
    void playbackPositionChanged(qlonglong position);
    void playbackStartChanged();
    // Emitted on the thread that changed the state (an engine thread at the
    // end of a file).
    void playbackStateChanged();
    void playbackSpeedChanged();
    void playbackEndStringChanged();
    void playbackPositionStringChanged();
    void syncTime();
    void lastLoadedDirChanged();
    void phraseMaxLengthChanged();
    void openRecordFailed(const QString& message);
    // The PDF could not be written: the file's name and the cause.
    void printFailed(const QString& message);
    // The message names the file and the reason, for the failure dialog.
    void exportAnnotationsFailed(const QString& message);
    // A recording opened successfully, with the name it was opened by.
    void recordingOpened(const QString& fileName);
    void resumeBackstepChanged();
    void recordingNameChanged();
    void loopChanged();

private Q_SLOTS:
    void onPlaybackStateChanged();

private:
    static int onVideoOpen(uint32_t width, uint32_t height, void* data);
    static void onVideoClose(void* data);
    static void onVideoFrame(const vdn_video_frame* frame, void* data);
    static void onVideoClear(void* data);
    static void onStateChanged(int32_t state, void* data);
    static void onSpeedChanged(int32_t speed, void* data);

    static QString localPath(const QUrl& url);
    void logFailure(const char* call, int result) const;
    // Plays from ms, or with keepState leaves a paused recording paused there.
    void seekEngine(qint64 ms, bool keepState = false);
    // The earliest place a jump back may reach: the beginning, or the loop's start.
    qint64 lowestBackTarget() const;
    void setRecordingName(const QString& name);
    void checkLoop();
    void rebuildMixer();
    void onChannelVolumeChanged(int index, double value);
    void onChannelMutedChanged(int index, bool muted);

    qint64 m_playbackDuration = -1;
    qint64 m_playbackPosition = -1;
    qint64 m_playbackStart = -1;
    std::atomic<int> m_playbackState{STATE_CLOSED};
    std::atomic<int> m_playbackSpeed{SPEED_NORMAL};
    QString m_playbackEndString;
    QString m_playbackPositionString;
    QString m_lastLoadedDir;
    int m_phraseMaxLength = 0;
    int m_resumeBackstep = 0;
    QString m_recordingName;
    qint64 m_loopStart = -1;
    qint64 m_loopEnd = -1;
    QTimer m_positionTimer;
    // Watches for the loop's end while a loop is set and playing.
    QTimer m_loopTimer;
    // Follows the channels' levels while playing.
    QTimer m_levelTimer;
    QElapsedTimer m_levelClock;
    // One level per channel of the open recording, read by refreshLevels.
    QVector<float> m_levels;
    AnnotationPrinter m_annotationPrinter;
    Annotations m_annotations;
    Mixer m_mixer;
    VideoSource m_videoSource;
    FragmentExport m_fragmentExport;
    // The open recording's path, for the export.
    QString m_recordingPath;
    void* m_vdnHandle = nullptr;
};
