#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

// Writes a fragment of the open recording as it is heard (the channels'
// volumes, the solo and the master volume) to a mono WAV or Ogg Opus file.
// The sound is mixed by the engine's own render command (veradin-cli render)
// in a child process, so the program stays responsive and a cancel ends the
// work at once; the file appears under its name only when complete (the
// command writes a temporary file beside it and renames it at the end, and
// removes it when cancelled or failed).
//
// Threads: everything runs on the user-interface thread.
class FragmentExport : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    enum Format { FORMAT_WAV = 0, FORMAT_OPUS = 1 };
    Q_ENUM(Format)

    // What to write: times in ms from the recording's beginning; one volume
    // (0.0 to 1.0) and one silenced flag per channel, in channel order.
    struct Request {
        QString recording;
        QString target;
        Format format = FORMAT_WAV;
        qint64 fromMs = 0;
        qint64 toMs = 0;
        double master = 1.0;
        QVector<double> volumes;
        QVector<bool> silenced;
    };

    explicit FragmentExport(QObject* parent = nullptr);
    // Cancels a running export and waits (bounded) for the command to go.
    ~FragmentExport() override;

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // 0.0 to 1.0 of the fragment written.
    double progress() const { return m_progress; }

    // ".wav" or ".opus".
    static QString extension(Format format);
    // `path` with the extension of `format` in place of a .wav or .opus one.
    static QString withExtension(const QString& path, Format format);

    // The render command's arguments for the request.
    static QStringList arguments(const Request& request);
    // The render command: beside the program, else the one built with it.
    static QString program();

    // Starts writing; false (nothing started) while another export runs.
    bool start(const Request& request);

public Q_SLOTS:
    // Stops a running export; its file is not written. Emits cancelled().
    void cancel();

Q_SIGNALS:
    void runningChanged();
    void progressChanged();
    void finished(const QString& path);
    // In Polish, for the dialog.
    void failed(const QString& message);
    void cancelled();

private:
    void readProgress();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void setProgress(double progress);

    QProcess m_process;
    QByteArray m_pending;
    QString m_target;
    double m_progress = 0.0;
    bool m_cancelling = false;
};
