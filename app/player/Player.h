#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>

#include <atomic>

#include "annotations/AnnotationPrinter.h"
#include "annotations/Annotations.h"
#include "mixer/Mixer.h"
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
    qint64 playbackDuration() const { return m_playbackDuration; }
    qint64 playbackPosition() const { return m_playbackPosition; }
    qint64 playbackStart() const { return m_playbackStart; }
    State playbackState() const { return static_cast<State>(m_playbackState.load()); }
    Speed playbackSpeed() const { return static_cast<Speed>(m_playbackSpeed.load()); }
    QString playbackEndString() const { return m_playbackEndString; }
    QString playbackPositionString() const { return m_playbackPositionString; }
    QString lastLoadedDir() const { return m_lastLoadedDir; }
    // Read by the annotation manager; written once by QML at creation.
    int phraseMaxLength() const { return m_phraseMaxLength; }
    void setPhraseMaxLength(int seconds);
    // Seconds that playing again after a pause goes back first (0 to 10;
    // 0 resumes where playback paused). Set from the settings dialog.
    int resumeBackstep() const { return m_resumeBackstep; }
    void setResumeBackstep(int seconds);

    // The text after "Otwarcie pliku nie powiodło się: " for a failed open.
    static QString openFailureReason(int code);

public Q_SLOTS:
    void openRecord(const QUrl& url);
    void openFile(const QString& fileName);
    // What the user's choice of a recording does, from a dialog, the recent
    // list, a drop or the command line: open it, then play.
    void openAndPlay(const QUrl& url);
    void openTranscriptFile(const QUrl& url);
    void addAnnotation(qlonglong timestamp, const QString& text, int fileIndex);
    void createAnnotationFile(const QUrl& url);
    void openAnnotationFile(const QUrl& url);
    void closeAnnotationFile(int index);
    void removeAnnotation(int index);
    void play();
    void stop();
    void pause();
    void refreshPlaybackPosition();
    void seek(qlonglong ms);
    void setMasterVolume(float volume);
    void ffw();
    void rewind();
    // Moves the position by deltaMs (negative goes back), not before the beginning.
    void skip(qlonglong deltaMs);
    void printAnnotations(const QUrl& url);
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
    // A recording opened successfully, with the name it was opened by.
    void recordingOpened(const QString& fileName);
    void resumeBackstepChanged();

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
    void seekEngine(qint64 ms);
    void rebuildMixer();
    void openCompanionFiles(const QString& fileName);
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
    QTimer m_positionTimer;
    AnnotationPrinter m_annotationPrinter;
    Annotations m_annotations;
    Mixer m_mixer;
    VideoSource m_videoSource;
    void* m_vdnHandle = nullptr;
};
