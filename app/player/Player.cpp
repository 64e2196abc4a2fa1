#include "player/Player.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <cstring>

#include <veradin_player.h>

namespace {

constexpr int kPositionIntervalMs = 500;
constexpr qint64 kWindMs = 10000;
constexpr int kLongestBackstepSeconds = 10;

const char* codeString(int result) {
    return vdn_get_code_string(result);
}

} // namespace

Player::Player(QObject* parent)
    : QObject(parent), m_playbackEndString(msToTimeString(0)),
      m_playbackPositionString(msToTimeString(0)), m_positionTimer(this), m_annotations(this) {
    qRegisterMetaType<QVideoFrame>();

    connect(this, &Player::frameReady, &m_videoSource, &VideoSource::presentFrame,
            Qt::QueuedConnection);
    connect(this, &Player::frameClear, &m_videoSource, &VideoSource::stop, Qt::QueuedConnection);
    connect(this, &Player::syncTime, this, &Player::refreshPlaybackPosition, Qt::QueuedConnection);
    connect(this, &Player::playbackStateChanged, this, &Player::onPlaybackStateChanged,
            Qt::QueuedConnection);
    connect(&m_mixer, &Mixer::volumeChanged, this, &Player::onChannelVolumeChanged,
            Qt::DirectConnection);
    connect(&m_mixer, &Mixer::mutedChanged, this, &Player::onChannelMutedChanged,
            Qt::DirectConnection);

    connect(&m_positionTimer, &QTimer::timeout, this, &Player::refreshPlaybackPosition);
    m_positionTimer.setInterval(kPositionIntervalMs);

    const vdn_video_callbacks videoCallbacks{&Player::onVideoOpen, &Player::onVideoClose,
                                             &Player::onVideoFrame, &Player::onVideoClear, this};
    const int created = vdn_create(&m_vdnHandle, &videoCallbacks);
    if (created != VDN_SUCCESS) {
        qDebug() << codeString(created);
        m_vdnHandle = nullptr;
        return;
    }
    const vdn_state_callbacks stateCallbacks{&Player::onStateChanged, &Player::onSpeedChanged,
                                             this};
    vdn_set_state_changed_callbacks(m_vdnHandle, &stateCallbacks);
}

Player::~Player() {
    if (m_vdnHandle == nullptr) {
        qDebug() << "m_vdnHandle is nullptr";
        return;
    }
    // Joins the engine's threads: no callback runs after this.
    logFailure("vdn_destroy", vdn_destroy(m_vdnHandle));
}

void Player::setPhraseMaxLength(int seconds) {
    if (seconds == m_phraseMaxLength) {
        return;
    }
    m_phraseMaxLength = seconds;
    Q_EMIT phraseMaxLengthChanged();
}

void Player::setResumeBackstep(int seconds) {
    seconds = qBound(0, seconds, kLongestBackstepSeconds);
    if (seconds == m_resumeBackstep) {
        return;
    }
    m_resumeBackstep = seconds;
    Q_EMIT resumeBackstepChanged();
}

QString Player::openFailureReason(int code) {
    switch (code) {
    case VDN_ERROR_OUT_OF_MEMORY:
    case VDN_ERROR_OPEN_VIDEO:
        return QStringLiteral("brak wystarczającej ilości pamięci.");
    case VDN_ERROR_OPEN_AUDIO:
        return QStringLiteral("nie wykryto obsługiwanej karty dźwiękowej.\n\nUpewnij się, że "
                              "karta działa poprawnie oraz sprawdź podłączenie słuchawek lub "
                              "głośników.");
    case VDN_ERROR_OPEN_FILE:
        return QStringLiteral("plik nie istnieje lub ma nieobsługiwany format.");
    case VDN_ERROR_NOT_INITIALIZED:
        return QStringLiteral("biblioteka odtwarzacza nie jest zainicjalizowana.");
    default:
        return QStringLiteral("wewnętrzny błąd odtwarzacza.");
    }
}

QString Player::localPath(const QUrl& url) {
    return QDir::toNativeSeparators(url.toLocalFile());
}

void Player::logFailure(const char* call, int result) const {
    if (result != VDN_SUCCESS) {
        qDebug() << call << codeString(result);
    }
}

void Player::openRecord(const QUrl& url) {
    openFile(localPath(url));
}

void Player::openFile(const QString& fileName) {
    m_annotations.clear();

    const int opened = vdn_open(m_vdnHandle, fileName.toUtf8().constData());
    if (opened != VDN_SUCCESS) {
        Q_EMIT openRecordFailed(QStringLiteral("Otwarcie pliku nie powiodło się: ") +
                                openFailureReason(opened));
        qWarning() << codeString(opened);
        return;
    }

    m_playbackDuration = vdn_stream_duration(m_vdnHandle);
    m_playbackPosition = vdn_stream_position(m_vdnHandle);
    m_playbackStart = vdn_stream_beginning(m_vdnHandle);
    m_playbackPositionString = msToTimeString(m_playbackPosition);
    m_playbackEndString = msToTimeString(m_playbackDuration);
    Q_EMIT playbackDurationChanged();
    Q_EMIT playbackPositionChanged(m_playbackPosition);
    Q_EMIT playbackStartChanged();
    Q_EMIT playbackPositionStringChanged();
    Q_EMIT playbackEndStringChanged();

    rebuildMixer();
    openCompanionFiles(fileName);

    m_lastLoadedDir = QFileInfo(fileName).absolutePath();
    Q_EMIT lastLoadedDirChanged();
    Q_EMIT recordingOpened(fileName);
}

void Player::rebuildMixer() {
    m_mixer.clear();
    const int count = vdn_audio_channel_count(m_vdnHandle);
    for (int channel = 0; channel < count; ++channel) {
        const char* name = nullptr;
        if (vdn_audio_channel_name(m_vdnHandle, static_cast<uint32_t>(channel), &name) !=
            VDN_SUCCESS) {
            name = "";
        }
        const char* code = nullptr;
        if (vdn_audio_channel_code(m_vdnHandle, static_cast<uint32_t>(channel), &code) !=
            VDN_SUCCESS) {
            code = "";
        }
        m_mixer.addElement(channel, name, code);
    }
    Q_EMIT m_mixer.modelChanged();
}

void Player::openCompanionFiles(const QString& fileName) {
    const QFileInfo recording(fileName);
    QString baseName = recording.fileName().section(QLatin1Char('.'), 0, 0);
    const QLatin1String mixedSuffix("_MIXED");
    if (baseName.endsWith(mixedSuffix)) {
        baseName.chop(mixedSuffix.size());
    }
    qDebug() << "fileBaseName:" << baseName;
    const QDir directory = recording.absoluteDir();
    for (const char* suffix : {"-clerk.xml", "-judge.xml"}) {
        const QString companion = directory.absoluteFilePath(baseName + QLatin1String(suffix));
        if (QFileInfo::exists(companion)) {
            m_annotations.openAnnotationFile(companion, false);
        }
    }
}

void Player::openAndPlay(const QUrl& url) {
    openRecord(url);
    play();
}

void Player::openTranscriptFile(const QUrl& url) {
    m_annotations.openTranscriptFile(localPath(url));
}

void Player::addAnnotation(qlonglong timestamp, const QString& text, int fileIndex) {
    m_annotations.addAnnotation(timestamp, text, fileIndex);
}

void Player::createAnnotationFile(const QUrl& url) {
    m_annotations.createAnnotationFile(localPath(url));
}

void Player::openAnnotationFile(const QUrl& url) {
    m_annotations.openAnnotationFile(localPath(url), true);
}

void Player::closeAnnotationFile(int index) {
    m_annotations.closeAnnotationFile(index);
}

void Player::removeAnnotation(int index) {
    m_annotations.removeAnnotation(index);
}

void Player::play() {
    if (m_resumeBackstep > 0 && playbackState() == STATE_PAUSED) {
        // Resuming a step earlier lets the listener catch the words around
        // the pause; never before the beginning. A seek also starts playing.
        const qint64 position = vdn_stream_position(m_vdnHandle);
        if (position >= 0) {
            seekEngine(qMax(position - m_resumeBackstep * 1000, qMax<qint64>(m_playbackStart, 0)));
            return;
        }
    }
    logFailure("vdn_play", vdn_play(m_vdnHandle));
}

void Player::stop() {
    logFailure("vdn_stop", vdn_stop(m_vdnHandle));
}

void Player::pause() {
    logFailure("vdn_pause", vdn_pause(m_vdnHandle));
}

void Player::refreshPlaybackPosition() {
    const qint64 position = vdn_stream_position(m_vdnHandle);
    if (position < 0) {
        qDebug() << position << codeString(static_cast<int>(position));
        return;
    }
    if (position == m_playbackPosition) {
        return;
    }
    m_playbackPosition = position;
    m_playbackPositionString = msToTimeString(position);
    Q_EMIT playbackPositionChanged(position);
    Q_EMIT playbackPositionStringChanged();
}

void Player::seekEngine(qint64 ms) {
    logFailure("vdn_seek", vdn_seek(m_vdnHandle, static_cast<uint64_t>(ms)));
    refreshPlaybackPosition();
}

void Player::seek(qlonglong ms) {
    if (ms < m_playbackStart || ms > m_playbackDuration) {
        qDebug() << "Seek value exceeds playback duration";
        return;
    }
    seekEngine(ms);
}

void Player::ffw() {
    skip(kWindMs);
}

void Player::rewind() {
    skip(-kWindMs);
}

void Player::skip(qlonglong deltaMs) {
    // Near the beginning, winding back goes to the beginning: a target below
    // it would reach the engine as a huge unsigned position.
    seekEngine(qMax(m_playbackPosition + deltaMs, qMax<qint64>(m_playbackStart, 0)));
}

void Player::setMasterVolume(float volume) {
    logFailure("vdn_audio_set_master_volume", vdn_audio_set_master_volume(m_vdnHandle, volume));
}

void Player::printAnnotations(const QUrl& url) {
    m_annotationPrinter.print(localPath(url), m_annotations.annotationsModel());
}

void Player::setSpeed(int speed) {
    logFailure("vdn_set_speed", vdn_set_speed(m_vdnHandle, speed));
}

QString Player::doubleToTimeString(double position) const {
    const double ms = static_cast<double>(m_playbackDuration - m_playbackStart) * position +
                      static_cast<double>(m_playbackStart);
    return msToTimeString(static_cast<qlonglong>(ms));
}

QString Player::msToTimeString(qlonglong ms) const {
    const QChar zero(QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(ms / 3600000, 2, 10, zero)
        .arg((ms / 60000) % 60, 2, 10, zero)
        .arg((ms / 1000) % 60, 2, 10, zero);
}

void Player::onChannelVolumeChanged(int index, double value) {
    logFailure("vdn_audio_set_channel_volume",
               vdn_audio_set_channel_volume(m_vdnHandle, static_cast<uint32_t>(index),
                                            static_cast<float>(value)));
}

void Player::onChannelMutedChanged(int index, bool muted) {
    logFailure(
        "vdn_audio_set_channel_muted",
        vdn_audio_set_channel_muted(m_vdnHandle, static_cast<uint32_t>(index), muted ? 1 : 0));
}

void Player::onPlaybackStateChanged() {
    switch (playbackState()) {
    case STATE_CLOSED:
    case STATE_STOPPED:
    case STATE_PAUSED:
        m_positionTimer.stop();
        break;
    case STATE_PLAYING:
        m_positionTimer.start();
        break;
    default:
        qDebug() << "Unknown playback state";
        break;
    }
}

int Player::onVideoOpen(uint32_t, uint32_t, void*) {
    return 0;
}

void Player::onVideoClose(void*) {}

void Player::onVideoFrame(const vdn_video_frame* frame, void* data) {
    auto* player = static_cast<Player*>(data);
    // Exactly the engine's picture: the luma plane and two chroma planes of
    // (width / 2) x (height / 2). Three halves of width x height would read
    // past the engine's buffer for an odd width or height.
    const uint32_t lumaBytes = frame->width * frame->height;
    const uint32_t chromaBytes = (frame->width / 2) * (frame->height / 2);
    const uint32_t bytes = lumaBytes + 2 * chromaBytes;
    QVideoFrame copy(static_cast<int>(bytes),
                     QSize(static_cast<int>(frame->width), static_cast<int>(frame->height)),
                     static_cast<int>(frame->width), QVideoFrame::Format_YUV420P);
    if (!copy.map(QAbstractVideoBuffer::WriteOnly)) {
        qWarning() << "Unable to map frame memory!";
        return;
    }
    std::memcpy(copy.bits(), frame->data, bytes);
    copy.unmap();
    Q_EMIT player->frameReady(copy);
}

void Player::onVideoClear(void* data) {
    Q_EMIT static_cast<Player*>(data)->frameClear();
}

void Player::onStateChanged(int32_t state, void* data) {
    auto* player = static_cast<Player*>(data);
    player->m_playbackState.store(state);
    Q_EMIT player->playbackStateChanged();
    switch (state) {
    case STATE_CLOSED:
    case STATE_STOPPED:
        Q_EMIT player->syncTime();
        Q_EMIT player->frameClear();
        break;
    case STATE_PLAYING:
        break;
    case STATE_PAUSED:
        Q_EMIT player->syncTime();
        break;
    default:
        qDebug() << "Unknown playback state";
        break;
    }
}

void Player::onSpeedChanged(int32_t speed, void* data) {
    auto* player = static_cast<Player*>(data);
    player->m_playbackSpeed.store(speed);
    Q_EMIT player->playbackSpeedChanged();
}
