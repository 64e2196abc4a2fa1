/*
 * Connects the user interface to the playback engine's C interface through one engine handle,
 * created in the constructor and destroyed in the destructor. Engine callbacks arrive on the
 * engine's threads: they store the state and speed and emit signals queued to this object's
 * thread, where onPlaybackStateChanged starts and stops the position, loop and level timers.
 * Opening a recording drops the annotations and loop, reads the duration, start and position,
 * rebuilds the Mixer from the engine's channel list and loads companion files; the Mixer's volume
 * and mute signals go straight back to the engine. Seeks, the A-B loop, replay, winding and entry
 * jumps all end in seekEngine, which re-reads the position at once.
 */
#include "player/Player.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include <cstring>

#include <veradin_player.h>

#include "annotations/Annotation.h"
#include "annotations/AnnotationCsv.h"
#include "annotations/AnnotationListModel.h"
#include "annotations/PdfCheck.h"
#include "mixer/MixerElement.h"
#include "timetext/TimeText.h"

namespace {

// The position display's refresh period while playing.
constexpr int kPositionIntervalMs = 500;
// The step of ffw and rewind: 10 s.
constexpr qint64 kWindMs = 10000;
// The upper bound applied by setResumeBackstep.
constexpr int kLongestBackstepSeconds = 10;
// How often the A-B loop's end is looked for: the loop overshoots its end by
// at most this much.
constexpr int kLoopCheckIntervalMs = 40;
// How often the channel meters and the speaking strip follow the sound.
constexpr int kLevelIntervalMs = 100;

const char* codeString(int result) {
    return vdn_get_code_string(result);
}

// Any value but FORMAT_OPUS, including out-of-range numbers, maps to WAV.
FragmentExport::Format exportFormat(int format) {
    return format == FragmentExport::FORMAT_OPUS ? FragmentExport::FORMAT_OPUS
                                                 : FragmentExport::FORMAT_WAV;
}

// `path` with "." and `suffix` when its file name has no extension, so that
// the file is found again under its kind's filter.
QString withSuffix(const QString& path, const QString& suffix) {
    if (!QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    // Example: "notes" and "notes." both become "notes.xml", while "notes.txt" is returned
    // unchanged.
    return path.endsWith(QLatin1Char('.')) ? path + suffix : path + QLatin1Char('.') + suffix;
}

} // namespace

Player::Player(QObject* parent)
    : QObject(parent), m_playbackEndString(msToTimeString(0)),
      m_playbackPositionString(msToTimeString(0)), m_positionTimer(this), m_loopTimer(this),
      m_levelTimer(this), m_annotations(this) {
    // Registered so that QVideoFrame can travel through the queued frameReady connection.
    qRegisterMetaType<QVideoFrame>();

    // Queued connections carry signals emitted from engine callbacks over to the receiving
    // objects' thread.
    connect(this, &Player::frameReady, &m_videoSource, &VideoSource::presentFrame,
            Qt::QueuedConnection);
    connect(this, &Player::frameClear, &m_videoSource, &VideoSource::stop, Qt::QueuedConnection);
    connect(this, &Player::syncTime, this, &Player::refreshPlaybackPosition, Qt::QueuedConnection);
    connect(this, &Player::playbackStateChanged, this, &Player::onPlaybackStateChanged,
            Qt::QueuedConnection);
    // The transcript statements highlight the phrase at every position.
    connect(this, &Player::playbackPositionChanged, &m_annotations,
            &Annotations::setPlaybackPosition);
    // Direct connections: a volume or mute change reaches the engine before the Mixer's setter
    // returns.
    connect(&m_mixer, &Mixer::volumeChanged, this, &Player::onChannelVolumeChanged,
            Qt::DirectConnection);
    connect(&m_mixer, &Mixer::mutedChanged, this, &Player::onChannelMutedChanged,
            Qt::DirectConnection);

    connect(&m_positionTimer, &QTimer::timeout, this, &Player::refreshPlaybackPosition);
    m_positionTimer.setInterval(kPositionIntervalMs);
    m_positionTimer.setObjectName(QStringLiteral("positionTimer"));
    connect(&m_loopTimer, &QTimer::timeout, this, &Player::checkLoop);
    m_loopTimer.setInterval(kLoopCheckIntervalMs);
    connect(&m_levelTimer, &QTimer::timeout, this, &Player::refreshLevels);
    m_levelTimer.setInterval(kLevelIntervalMs);
    // A monotonic clock for the speaking indicators' hold; its elapsed milliseconds are passed to
    // showLevels.
    m_levelClock.start();

    // The Player itself is the callbacks' user data and is cast back in each static callback.
    const vdn_video_callbacks videoCallbacks{&Player::onVideoOpen, &Player::onVideoClose,
                                             &Player::onVideoFrame, &Player::onVideoClear, this};
    const int created = vdn_create(&m_vdnHandle, &videoCallbacks);
    // On failure the handle stays null and the state callbacks are not registered; the destructor
    // then skips vdn_destroy.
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
    m_annotations.setPhraseMaxLength(seconds);
    Q_EMIT phraseMaxLengthChanged();
}

void Player::setResumeBackstep(int seconds) {
    // Clamped to 0 to 10 s: 25 becomes 10 and -3 becomes 0; 0 turns the backstep off in play().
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

QString Player::refusalReason(int refusal, const QString& codec) {
    switch (refusal) {
    case VDN_REFUSAL_UNSUPPORTED_CODEC:
        // Without a codec name, the message leaves it out.
        return codec.isEmpty()
                   ? QStringLiteral(
                         "nagranie zapisano w formacie, którego odtwarzacz nie obsługuje.")
                   : QStringLiteral("nagranie zapisano w formacie %1, którego odtwarzacz nie "
                                    "obsługuje.")
                         .arg(codec);
    case VDN_REFUSAL_ENCRYPTED:
        return QStringLiteral("strumień %1 nagrania jest zaszyfrowany.").arg(codec);
    case VDN_REFUSAL_DAMAGED_HEADER:
        return QStringLiteral("nagłówek strumienia %1 jest uszkodzony lub go brak.").arg(codec);
    // An empty string makes openFile fall back to openFailureReason.
    default:
        return QString();
    }
}

QString Player::localPath(const QUrl& url) {
    // A URL that is not a local file gives an empty path, which exportFragment rejects.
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
    // The previous recording's annotations and loop are dropped before the open, whether or not it
    // succeeds.
    m_annotations.clear();
    clearLoop();

    const int opened = vdn_open(m_vdnHandle, fileName.toUtf8().constData());
    // A failed open has closed the previous recording as well.
    setRecordingName(opened == VDN_SUCCESS ? QFileInfo(fileName).fileName() : QString());
    if (opened != VDN_SUCCESS) {
        const char* codec = "";
        const QString refused =
            refusalReason(vdn_open_refusal(m_vdnHandle, &codec), QString::fromUtf8(codec));
        Q_EMIT openRecordFailed(QStringLiteral("Otwarcie pliku nie powiodło się: ") +
                                (refused.isEmpty() ? openFailureReason(opened) : refused));
        qWarning() << codeString(opened);
        return;
    }

    // Times are in ms; the start may be above zero, and seeks, winding and exports are bounded by
    // it.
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

    // Every successful open rebuilds the mixer, since the channel count, names and codes belong to
    // the new recording.
    rebuildMixer();
    m_recordingPath = QFileInfo(fileName).absoluteFilePath();
    m_annotations.openCompanionFiles(fileName);

    m_lastLoadedDir = QFileInfo(fileName).absolutePath();
    Q_EMIT lastLoadedDirChanged();
    Q_EMIT recordingOpened(QFileInfo(fileName).absoluteFilePath());
}

void Player::setRecordingName(const QString& name) {
    if (name == m_recordingName) {
        return;
    }
    m_recordingName = name;
    Q_EMIT recordingNameChanged();
}

void Player::rebuildMixer() {
    m_mixer.clear();
    const int count = vdn_audio_channel_count(m_vdnHandle);
    for (int channel = 0; channel < count; ++channel) {
        const char* name = nullptr;
        if (vdn_audio_channel_name(m_vdnHandle, static_cast<uint32_t>(channel), &name) !=
            VDN_SUCCESS) {
            // A channel whose name or code cannot be read gets an empty string, so addElement
            // always receives a string.
            name = "";
        }
        const char* code = nullptr;
        if (vdn_audio_channel_code(m_vdnHandle, static_cast<uint32_t>(channel), &code) !=
            VDN_SUCCESS) {
            code = "";
        }
        m_mixer.addElement(channel, name, code);
    }
    // One level slot per channel for refreshLevels; a negative count leaves no channels and an
    // empty buffer.
    m_levels.fill(0.0f, qMax(count, 0));
    // Emitted once after the fill, since the Mixer's clear and addElement do not emit it.
    Q_EMIT m_mixer.modelChanged();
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

void Player::editAnnotation(int index, const QString& text) {
    m_annotations.editAnnotation(index, text);
}

void Player::createAnnotationFile(const QUrl& url) {
    const QString chosen = localPath(url);
    const QString path = withSuffix(chosen, QStringLiteral("xml"));
    if (path != chosen && QFileInfo::exists(path)) {
        // Whoever chose the name was asked about it without the extension:
        // the file that has it is not emptied.
        Q_EMIT m_annotations.createAnnotationFileFailed(
            QStringLiteral("plik %1 już istnieje").arg(path));
        return;
    }
    m_annotations.createAnnotationFile(path);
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
    // The backstep applies only when resuming from pause, not from stop.
    if (m_resumeBackstep > 0 && playbackState() == STATE_PAUSED) {
        // Resuming a step earlier lets the listener catch the words around
        // the pause; never before the beginning. A seek also starts playing.
        const qint64 position = vdn_stream_position(m_vdnHandle);
        // Example: paused at 65 000 ms with a 3 s backstep seeks to 62 000; paused at 1 500 it
        // goes to lowestBackTarget(), the beginning or the loop's start.
        if (position >= 0) {
            seekEngine(qMax(position - m_resumeBackstep * 1000, lowestBackTarget()));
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

void Player::refreshLevels() {
    // With no channels or no recording there is nothing to read.
    if (m_levels.isEmpty() || playbackState() == STATE_CLOSED) {
        return;
    }
    const int read = vdn_audio_channel_levels(m_vdnHandle, m_levels.data(),
                                              static_cast<uint32_t>(m_levels.size()));
    // A negative result is an engine error code; otherwise it is the count passed on to
    // showLevels.
    if (read < 0) {
        logFailure("vdn_audio_channel_levels", read);
        return;
    }
    m_mixer.showLevels(m_levels.constData(), read, m_levelClock.elapsed());
}

void Player::refreshPlaybackPosition() {
    // Levels are refreshed with every position refresh as well, not only on the level timer.
    refreshLevels();
    const qint64 position = vdn_stream_position(m_vdnHandle);
    // A negative position is an engine error code, logged and ignored.
    if (position < 0) {
        qDebug() << position << codeString(static_cast<int>(position));
        return;
    }
    // An unchanged position emits nothing.
    if (position == m_playbackPosition) {
        return;
    }
    m_playbackPosition = position;
    m_playbackPositionString = msToTimeString(position);
    Q_EMIT playbackPositionChanged(position);
    Q_EMIT playbackPositionStringChanged();
}

void Player::seekEngine(qint64 ms, bool keepState) {
    const auto position = static_cast<uint64_t>(ms);
    // keepState seeks without changing play or pause, while the plain seek also starts playing.
    if (keepState) {
        logFailure("vdn_seek_keep_state", vdn_seek_keep_state(m_vdnHandle, position));
    } else {
        logFailure("vdn_seek", vdn_seek(m_vdnHandle, position));
    }
    // Re-reading the position updates the display without waiting for the position timer.
    refreshPlaybackPosition();
}

void Player::seek(qlonglong ms) {
    // Targets outside the recording are dropped, not clamped.
    if (ms < m_playbackStart || ms > m_playbackDuration) {
        qDebug() << "Seek value exceeds playback duration";
        return;
    }
    seekEngine(ms);
}

void Player::moveTo(qlonglong ms) {
    if (ms < m_playbackStart || ms > m_playbackDuration) {
        qDebug() << "Seek value exceeds playback duration";
        return;
    }
    // Unlike seek, keeps the playing or paused state; goTo and jumpToEntry go through here.
    seekEngine(ms, true);
}

QString Player::goTo(const QString& typed) {
    const qint64 ms = TimeText::typedMs(typed);
    // typedMs gives a negative value for text it cannot read.
    if (ms < 0) {
        return QStringLiteral("Nieprawidłowy czas: wpisz gg:mm:ss, mm:ss lub sekundy");
    }
    // Example: a typed time of 5 400 000 ms against a duration of 3 600 000 returns the range
    // message instead of seeking.
    if (playbackState() == STATE_CLOSED || ms < m_playbackStart || ms > m_playbackDuration) {
        return QStringLiteral("Poza nagraniem (%1–%2)")
            .arg(msToTimeString(qMax<qint64>(m_playbackStart, 0)),
                 msToTimeString(qMax<qint64>(m_playbackDuration, 0)));
    }
    moveTo(ms);
    return QString();
}

void Player::jumpToEntry(int direction) {
    if (playbackState() == STATE_CLOSED) {
        return;
    }
    // Playing on for a moment after a jump must not count as leaving the
    // entry: going back from just after it goes to the one before.
    constexpr qint64 kJustReachedMs = 1500;
    refreshPlaybackPosition();
    const qint64 position = m_playbackPosition;
    // -1 marks that none has been found yet; forward takes the smallest time after the position,
    // backward the largest time more than 1.5 s before it.
    qint64 target = -1;
    for (const Annotation* entry : m_annotations.annotationsModel()->entries()) {
        // Hidden entries are not jump targets.
        if (entry->hidden()) {
            continue;
        }
        const qint64 time = entry->timeValue();
        if (direction > 0 && time > position && (target < 0 || time < target)) {
            target = time;
        } else if (direction < 0 && time < position - kJustReachedMs && time > target) {
            target = time;
        }
    }
    if (target >= 0) {
        // Bounded to the recording so that moveTo's range check does not drop an entry placed
        // outside it.
        moveTo(qBound(m_playbackStart, target, m_playbackDuration));
    }
}

qint64 Player::lowestBackTarget() const {
    const qint64 beginning = qMax<qint64>(m_playbackStart, 0);
    // Inside a loop, going back stays in it.
    if (m_loopEnd >= 0 && m_playbackPosition >= m_loopStart && m_playbackPosition <= m_loopEnd) {
        return qMax(beginning, m_loopStart);
    }
    return beginning;
}

void Player::replay(int seconds) {
    if (playbackState() == STATE_CLOSED) {
        return;
    }
    refreshPlaybackPosition();
    // Example: at 4 000 ms, replay(10) would go to -6 000; the bound sends it to the beginning, or
    // to the loop's start inside a loop.
    seekEngine(qMax(m_playbackPosition - qint64(seconds) * 1000, lowestBackTarget()));
}

void Player::markLoop() {
    if (playbackState() == STATE_CLOSED) {
        return;
    }
    refreshPlaybackPosition();
    // Marks cycle: the first sets the start, the second sets the end and starts the loop, the
    // third clears it.
    if (m_loopStart < 0) {
        m_loopStart = m_playbackPosition;
    } else if (m_loopEnd < 0) {
        if (m_playbackPosition == m_loopStart) {
            return;
        }
        // Marks may come in either order: marking 30 000 then 20 000 makes the loop 20 000 to 30
        // 000. A second mark at the start's own position is ignored.
        m_loopEnd = qMax(m_loopStart, m_playbackPosition);
        m_loopStart = qMin(m_loopStart, m_playbackPosition);
        // The loop plays from its start at once.
        seekEngine(m_loopStart, true);
        // When paused or stopped, onPlaybackStateChanged starts the loop timer on the next play.
        if (playbackState() == STATE_PLAYING) {
            m_loopTimer.start();
        }
    } else {
        clearLoop();
        return;
    }
    Q_EMIT loopChanged();
}

void Player::clearLoop() {
    // The timer is stopped even when no loop is set.
    m_loopTimer.stop();
    if (m_loopStart < 0 && m_loopEnd < 0) {
        return;
    }
    m_loopStart = -1;
    m_loopEnd = -1;
    Q_EMIT loopChanged();
}

void Player::checkLoop() {
    if (m_loopEnd < 0) {
        return;
    }
    const qint64 position = vdn_stream_position(m_vdnHandle);
    // Checked every 40 ms, so playback passes the end by up to that much before going back,
    // keeping its state.
    if (position >= m_loopEnd) {
        seekEngine(m_loopStart, true);
    }
}

void Player::ffw() {
    skip(kWindMs);
}

void Player::rewind() {
    // Example: at 4 000 ms with start 0, rewind asks for -6 000 and lands on 0.
    skip(-kWindMs);
}

void Player::skip(qlonglong deltaMs) {
    // Near the beginning, winding back goes to the beginning: a target below
    // it would reach the engine as a huge unsigned position.
    seekEngine(qMax(m_playbackPosition + deltaMs, qMax<qint64>(m_playbackStart, 0)), true);
}

void Player::setMasterVolume(float volume) {
    logFailure("vdn_audio_set_master_volume", vdn_audio_set_master_volume(m_vdnHandle, volume));
}

QString Player::exportFragment(const QString& from, const QString& to, int format,
                               const QUrl& target) {
    const qint64 fromMs = TimeText::typedMs(from);
    const qint64 toMs = TimeText::typedMs(to);
    if (fromMs < 0 || toMs < 0) {
        return QStringLiteral("Nieprawidłowy czas: wpisz gg:mm:ss, mm:ss lub sekundy");
    }
    // Exported times are relative to the recording's start: with a start of 2 000, times of 10 000
    // and 20 000 ms give a request of 8 000 to 18 000.
    const qint64 start = qMax<qint64>(m_playbackStart, 0);
    if (playbackState() == STATE_CLOSED || fromMs < start || toMs > m_playbackDuration) {
        return QStringLiteral("Poza nagraniem (%1–%2)")
            .arg(msToTimeString(start), msToTimeString(qMax<qint64>(m_playbackDuration, 0)));
    }
    if (toMs <= fromMs) {
        return QStringLiteral("Koniec fragmentu musi być po jego początku");
    }
    const QString path = localPath(target);
    if (path.isEmpty()) {
        return QStringLiteral("Wybierz plik, do którego zapisać fragment");
    }
    FragmentExport::Request request;
    request.recording = m_recordingPath;
    request.target = path;
    request.format = exportFormat(format);
    request.fromMs = fromMs - start;
    request.toMs = toMs - start;
    float master = 1.0f;
    // master keeps its initial 1.0 unless the engine writes it; a failure is logged and the export
    // goes on.
    logFailure("vdn_audio_master_volume", vdn_audio_master_volume(m_vdnHandle, &master));
    request.master = master;
    // Volumes and silenced flags come from the mixer in channel order, so the export sounds as
    // heard, solo included.
    for (QObject* object : m_mixer.model()) {
        const auto* element = static_cast<MixerElement*>(object);
        request.volumes.append(element->value());
        request.silenced.append(element->silenced());
    }
    // Only one export at a time; a request while another runs is refused with a message.
    if (!m_fragmentExport.start(request)) {
        return QStringLiteral("Trwa już eksport innego fragmentu");
    }
    return QString();
}

QString Player::suggestedExportPath(int format) const {
    if (m_recordingPath.isEmpty()) {
        return QString();
    }
    const QFileInfo recording(m_recordingPath);
    // Example: /rec/hearing.part1.mp4 with WAV gives /rec/hearing.part1-fragment.wav;
    // completeBaseName keeps every dot but the last.
    return QDir::toNativeSeparators(recording.absolutePath() + QLatin1Char('/') +
                                    recording.completeBaseName() + QStringLiteral("-fragment") +
                                    FragmentExport::extension(exportFormat(format)));
}

QString Player::withExportExtension(const QString& path, int format) const {
    return FragmentExport::withExtension(path, exportFormat(format));
}

QString Player::msToTypedTime(qlonglong ms) const {
    return TimeText::clockWithMs(ms);
}

void Player::printAnnotations(const QUrl& url) {
    const QString path = withSuffix(localPath(url), QStringLiteral("pdf"));
    const QFileInfo target(path);
    // Printed beside the target, which it replaces only once it is whole.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    QString problem;
    if (!temporary.open()) {
        problem =
            QStringLiteral("nie można zapisać w folderze %1 (%2)")
                .arg(QDir::toNativeSeparators(target.absolutePath()), temporary.errorString());
    } else {
        // A private temporary file; the PDF gets the usual permissions.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(temporary.handle(), 0666 & ~mask);
        // Closed so the printer can write to it by name; the QTemporaryFile object still removes
        // it unless told otherwise.
        temporary.close();
        const AnnotationPrinter::Heading heading{m_recordingName, QDateTime::currentDateTime(),
                                                 m_annotations.timeShift()};
        if (!m_annotationPrinter.print(temporary.fileName(), m_annotations.list().entries(),
                                       heading)) {
            problem = QStringLiteral("nie można zapisać pliku");
        } else {
            // A printed file is also checked by PdfCheck; any problem it reports stops the rename.
            problem = PdfCheck::problem(temporary.fileName());
        }
        if (problem.isEmpty() && std::rename(QFile::encodeName(temporary.fileName()).constData(),
                                             QFile::encodeName(path).constData()) != 0) {
            problem = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    // On any problem the temporary file is removed when the QTemporaryFile goes out of scope, and
    // the target is left untouched.
    if (!problem.isEmpty()) {
        qCritical().noquote() << "Printing to" << path << "failed:" << problem;
        Q_EMIT printFailed(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), problem));
        return;
    }
    // The temporary file has the printed file's name now; nothing to remove.
    temporary.setAutoRemove(false);
}

void Player::exportAnnotationsCsv(const QUrl& url) {
    QString path = localPath(url);
    // The save dialog leaves the extension to the user.
    if (QFileInfo(path).suffix().isEmpty()) {
        // The suffix is added only when the chosen name has none.
        path += QStringLiteral(".csv");
    }
    const QString error = AnnotationCsv::write(path, m_annotations.list().entries());
    if (!error.isEmpty()) {
        qWarning().noquote() << "CSV export to" << path << "failed:" << error;
        Q_EMIT exportAnnotationsFailed(
            QStringLiteral("Nie udało się zapisać pliku %1: %2").arg(path, error));
    }
}

void Player::setSpeed(int speed) {
    logFailure("vdn_set_speed", vdn_set_speed(m_vdnHandle, speed));
}

QString Player::doubleToTimeString(double position) const {
    // Maps a fraction from 0.0 to 1.0 onto the recording. Example: start 0, duration 120 000, 0.25
    // gives 30 000 ms.
    const double ms = static_cast<double>(m_playbackDuration - m_playbackStart) * position +
                      static_cast<double>(m_playbackStart);
    return msToTimeString(static_cast<qlonglong>(ms));
}

QString Player::msToTimeString(qlonglong ms) const {
    return TimeText::clock(ms);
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
        // The loop timer is stopped by clearLoop below.
        m_positionTimer.stop();
        m_levelTimer.stop();
        m_mixer.clearLevels();
        // Only a failed rewind closes a recording by itself.
        clearLoop();
        setRecordingName(QString());
        break;
    case STATE_STOPPED:
    case STATE_PAUSED:
        // The meters go dark while nothing is heard; a loop stays marked and its timer starts
        // again on play.
        m_positionTimer.stop();
        m_loopTimer.stop();
        m_levelTimer.stop();
        m_mixer.clearLevels();
        break;
    case STATE_PLAYING:
        m_positionTimer.start();
        m_levelTimer.start();
        // The loop timer runs only while playing with a complete loop.
        if (m_loopEnd >= 0) {
            m_loopTimer.start();
        }
        break;
    default:
        qDebug() << "Unknown playback state";
        break;
    }
}

// Frames are sized one by one in onVideoFrame, so opening and closing a video stream need no work.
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
    // The copy outlives the engine's buffer once the signal is queued; the luma stride is the
    // width.
    QVideoFrame copy(static_cast<int>(bytes),
                     QSize(static_cast<int>(frame->width), static_cast<int>(frame->height)),
                     static_cast<int>(frame->width), QVideoFrame::Format_YUV420P);
    // If the memory cannot be mapped, the frame is dropped.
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
    // The state is stored before the signal, so the queued onPlaybackStateChanged reads this state
    // or a later one.
    player->m_playbackState.store(state);
    Q_EMIT player->playbackStateChanged();
    switch (state) {
    case STATE_CLOSED:
    case STATE_STOPPED:
        // Stopped and closed clear the picture, paused keeps it; both sync the position on the
        // receiving thread through the queued syncTime.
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
    // Stored before the signal, as with the state, so a reader on another thread sees the new
    // speed.
    player->m_playbackSpeed.store(speed);
    Q_EMIT player->playbackSpeedChanged();
}
