/*
 * Runs the external render command as a child process, one fragment export at a time, and turns
 * its course into Qt signals. start builds the argument list from a Request and launches the
 * command; readProgress parses "progress done total" lines from its standard output into the
 * progress property; onFinished chooses between cancelled, finished and failed. cancel asks the
 * command to terminate and kills it after a grace period, and the destructor does the same while
 * waiting. m_cancelling is shared by cancel, its timer and onFinished, so that any end after a
 * cancel is reported as cancelled.
 */
#include "player/FragmentExport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QTimer>

namespace {

// How long a cancelled command may take to clean up before it is killed.
constexpr int kCancelGraceMs = 5000;

// Six significant digits: 0.25 becomes "0.25" and 1.0/3 becomes "0.333333".
QString number(double value) {
    return QString::number(value, 'g', 6);
}

} // namespace

FragmentExport::FragmentExport(QObject* parent) : QObject(parent), m_process(this) {
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &FragmentExport::readProgress);
    connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &FragmentExport::onFinished);
    // Only a failed start is handled here: finished is not emitted for a process that never ran,
    // so runningChanged and failed are sent from this handler.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            qDebug() << "cannot start" << program() << m_process.errorString();
            Q_EMIT runningChanged();
            Q_EMIT failed(QStringLiteral("Eksport nie powiódł się: brak programu veradin-cli"));
        }
    });
}

FragmentExport::~FragmentExport() {
    if (running()) {
        // Disconnecting first keeps onFinished and the other handlers from running on an object
        // being destroyed.
        m_process.disconnect(this);
        m_process.terminate();
        if (!m_process.waitForFinished(kCancelGraceMs)) {
            m_process.kill();
            m_process.waitForFinished(kCancelGraceMs);
        }
    }
}

QString FragmentExport::extension(Format format) {
    // Any format other than FORMAT_OPUS counts as WAV.
    return format == FORMAT_OPUS ? QStringLiteral(".opus") : QStringLiteral(".wav");
}

QString FragmentExport::withExtension(const QString& path, Format format) {
    if (path.isEmpty()) {
        return path;
    }
    QString base = path;
    // At most one known extension is removed, matched case-insensitively: "a.WAV" with FORMAT_OPUS
    // gives "a.opus", while "a.mp3" gives "a.mp3.opus".
    for (const Format known : {FORMAT_WAV, FORMAT_OPUS}) {
        if (base.endsWith(extension(known), Qt::CaseInsensitive)) {
            base.chop(extension(known).size());
            break;
        }
    }
    return base + extension(format);
}

QStringList FragmentExport::arguments(const Request& request) {
    QStringList args{QStringLiteral("render"),
                     request.recording,
                     QStringLiteral("-o"),
                     request.target,
                     QStringLiteral("--format"),
                     request.format == FORMAT_OPUS ? QStringLiteral("opus") : QStringLiteral("wav"),
                     QStringLiteral("--from"),
                     QString::number(request.fromMs),
                     QStringLiteral("--to"),
                     QString::number(request.toMs),
                     QStringLiteral("--master"),
                     number(request.master),
                     QStringLiteral("--progress")};
    // A silenced channel is muted whatever its volume; otherwise only a volume other than 1.0 is
    // passed, and a channel beyond silenced's size counts as not silenced. Example: volumes {1.0,
    // 0.5, 0.8} with silenced {false, false, true} add "--volume 1=0.5 --mute 2".
    for (int i = 0; i < request.volumes.size(); ++i) {
        if (i < request.silenced.size() && request.silenced[i]) {
            args << QStringLiteral("--mute") << QString::number(i);
        } else if (request.volumes[i] != 1.0) {
            args << QStringLiteral("--volume")
                 << QStringLiteral("%1=%2").arg(i).arg(number(request.volumes[i]));
        }
    }
    return args;
}

QString FragmentExport::program() {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/veradin-cli");
    // A command installed beside the program takes precedence over the path fixed at build time.
    if (QFileInfo(beside).isExecutable()) {
        return beside;
    }
    return QStringLiteral(VERADIN_CLI_BUILD_PATH);
}

bool FragmentExport::start(const Request& request) {
    if (running()) {
        return false;
    }
    m_target = request.target;
    m_pending.clear();
    m_cancelling = false;
    // Reset before launching, so a new export does not start from the previous one's 1.0.
    setProgress(0.0);
    // Separate channels keep the progress lines on standard output apart from the error text that
    // onFinished reads.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program(), arguments(request), QIODevice::ReadOnly);
    Q_EMIT runningChanged();
    // true only means no other export was running; a command that fails to start is reported
    // through failed().
    return true;
}

void FragmentExport::cancel() {
    if (!running() || m_cancelling) {
        return;
    }
    m_cancelling = true;
    // The command removes its temporary file when it is told to stop.
    m_process.terminate();
    // The timer is parented by this object; if the command has ended meanwhile, onFinished has
    // cleared m_cancelling and the timer does nothing.
    QTimer::singleShot(kCancelGraceMs, this, [this] {
        if (m_cancelling && running()) {
            m_process.kill();
        }
    });
}

void FragmentExport::readProgress() {
    // A read may end mid-line, so output collects in m_pending; only complete lines are parsed and
    // the partial rest waits for the next read.
    m_pending += m_process.readAllStandardOutput();
    int end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QList<QByteArray> fields = m_pending.left(end).split(' ');
        m_pending.remove(0, end + 1);
        // Other lines, and lines with a total that is not positive, are ignored. Example:
        // "progress 250 1000" gives 0.25; "progress 1200 1000" is bounded to 1.0.
        if (fields.size() == 3 && fields[0] == "progress") {
            const double done = fields[1].toDouble();
            const double total = fields[2].toDouble();
            if (total > 0) {
                setProgress(qBound(0.0, done / total, 1.0));
            }
        }
    }
}

void FragmentExport::onFinished(int exitCode, QProcess::ExitStatus status) {
    // The last lines are read first, so progress reflects everything the command printed before it
    // ended.
    readProgress();
    // Any end after a cancel counts as cancelled, whatever the exit code, and progress goes back
    // to 0.
    const bool cancelling = m_cancelling;
    m_cancelling = false;
    Q_EMIT runningChanged();
    if (cancelling) {
        setProgress(0.0);
        Q_EMIT cancelled();
        return;
    }
    // A crash or non-zero exit is a failure: the trimmed standard error becomes the message, or
    // the exit code when the command printed nothing.
    if (status == QProcess::NormalExit && exitCode == 0) {
        setProgress(1.0);
        Q_EMIT finished(m_target);
        return;
    }
    const QString reason = QString::fromUtf8(m_process.readAllStandardError()).trimmed();
    qDebug() << "veradin-cli render failed:" << exitCode << reason;
    Q_EMIT failed(QStringLiteral("Eksport nie powiódł się: ") +
                  (reason.isEmpty() ? QStringLiteral("kod %1").arg(exitCode) : reason));
}

void FragmentExport::setProgress(double progress) {
    // Exact comparison suppresses signals for repeated equal values, such as the same progress
    // line twice.
    if (progress == m_progress) {
        return;
    }
    m_progress = progress;
    Q_EMIT progressChanged();
}
