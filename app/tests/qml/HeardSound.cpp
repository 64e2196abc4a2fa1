/*
 * Records the sink's monitor into a temporary raw file, then matches the last stretch of sound
 * against a reference to date what was heard at a given moment.
 */
#include "HeardSound.h"

#include <chrono>

using namespace MonitorSound;

HeardSound::~HeardSound() = default;

bool HeardSound::record() {
    m_recording = std::make_unique<MonitorRecording>(
        m_dir.filePath(QStringLiteral("monitor.raw")).toStdString(), 2000);
    return m_recording->started() && m_recording->running();
}

double HeardSound::now() const {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

double HeardSound::heardAt(const QString& referenceRaw, double moment, double silencedAt,
                           double expected) {
    if (!m_recording) {
        return -1;
    }
    const std::vector<float> sound = m_recording->finish();
    m_recording.reset();
    const std::vector<float> reference = readSamples(referenceRaw.toStdString());
    const std::vector<Segment> segments = soundSegments(sound);
    if (segments.empty()) {
        return -1;
    }
    const Segment last = segments.back();
    // kRate/50 samples are 20 ms and kRate/200 are 5 ms; the stretch must hold both, since its
    // first 5 ms are skipped before matching.
    const auto probe = static_cast<size_t>(kRate / 50);
    const auto skip = static_cast<size_t>(kRate / 200);
    if (last.end - last.begin < probe + skip) {
        return -1;
    }
    const auto found =
        locate(sound, last.begin + skip, probe, reference, expected * kRate / 1000, 2 * kRate);
    if (found.second > kSameSound) {
        return -1;
    }
    // found.first is where the sample after the skipped 5 ms lies in the reference; taking skip
    // back off gives the media time of the stretch's first sample.
    const double media = (static_cast<double>(found.first) - skip) / kRate * 1000;
    // origin is the clock time at which recorded sample 0 played, found from the pause and the
    // stretch's end.
    const double origin = silencedAt - static_cast<double>(last.end) / kRate * 1000;
    const double at = (moment - origin) * kRate / 1000;
    const double begin = static_cast<double>(last.begin);
    return at <= begin ? media : media + (at - begin) / kRate * 1000;
}
