#include "MonitorRecording.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace MonitorSound {

namespace {

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Starts `argv` with its standard input from `input` and its output to
// `output` (either may be null); 0 when it cannot be started.
pid_t spawn(const char* const* argv, const char* input, const char* output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input != nullptr) {
        posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    }
    if (output != nullptr) {
        posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = 0;
    // The sound server's tools are not built with the sanitizers: a library
    // preloaded for the test program (ASan under the window tests) stays out.
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "LD_PRELOAD=", 11) != 0) {
            environment.push_back(*variable);
        }
    }
    environment.push_back(nullptr);
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv),
                     environment.data()) != 0) {
        pid = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void end(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }
}

size_t recordedSamples(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? static_cast<size_t>(status.st_size) / sizeof(float)
                                            : 0;
}

} // namespace

std::vector<float> readSamples(const std::string& path) {
    std::vector<float> samples;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        float block[4096];
        size_t n;
        while ((n = std::fread(block, sizeof(float), 4096, file)) > 0) {
            samples.insert(samples.end(), block, block + n);
        }
        std::fclose(file);
    }
    return samples;
}

MonitorRecording::MonitorRecording(const std::string& path, int latencyMilliseconds)
    : path_(path), latency_(latencyMilliseconds) {
    // Silence at the sink's own rate and latency, from a file that never ends.
    const char* silence[] = {"pacat",          "--device=paced", "--raw",
                             "--format=s16le", "--channels=1",   nullptr};
    silence_ = spawn(silence, "/dev/zero", nullptr);
    const std::string latency = "--latency-msec=" + std::to_string(latencyMilliseconds);
    const char* recorder[] = {"parec",
                              "--device=paced.monitor",
                              "--format=float32le",
                              "--rate=48000",
                              "--channels=1",
                              latency.c_str(),
                              "--raw",
                              nullptr};
    recorder_ = spawn(recorder, nullptr, path.c_str());
    start_ = Clock::now();
}

MonitorRecording::~MonitorRecording() {
    stop();
}

bool MonitorRecording::running() const {
    // The recorder hands its first block over after its latency.
    const auto start = Clock::now();
    while (recordedSamples(path_) < kRate / 10) {
        if (millisecondsSince(start) > 5000 + latency_) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::vector<float> MonitorRecording::finish() {
    if (started()) {
        // What was played up to now, less what the recorder took before its
        // first sample (a little).
        const auto wanted = static_cast<size_t>((millisecondsSince(start_) - 100) * kRate / 1000);
        const auto asked = Clock::now();
        while (recordedSamples(path_) < wanted && millisecondsSince(asked) < 3000 + latency_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    stop();
    return readSamples(path_);
}

void MonitorRecording::stop() {
    end(recorder_);
    end(silence_);
}

std::vector<Segment> soundSegments(const std::vector<float>& sound) {
    // A device restarted at once (PipeWire) falls silent for a few ms only.
    const auto minimumSilence = static_cast<size_t>(kRate / 500);
    std::vector<Segment> segments;
    size_t quiet = 0;
    bool inSound = false;
    for (size_t i = 0; i < sound.size(); ++i) {
        if (std::fabs(sound[i]) > 1e-3f) {
            if (!inSound) {
                if (segments.empty() || quiet >= minimumSilence) {
                    segments.push_back({i, i + 1});
                }
                inSound = true;
            }
            segments.back().end = i + 1;
            quiet = 0;
        } else {
            ++quiet;
            inSound = inSound && quiet < minimumSilence;
        }
    }
    return segments;
}

std::pair<size_t, double> locate(const std::vector<float>& sound, size_t from, size_t count,
                                 const std::vector<float>& reference, double expected,
                                 double window) {
    double power = 0;
    for (size_t i = 0; i < count; ++i) {
        power += static_cast<double>(sound[from + i]) * sound[from + i];
    }
    if (power <= 0 || reference.size() < count) {
        return {0, 1e9};
    }
    std::pair<size_t, double> best{0, 1e9};
    if (expected + window < 0) {
        return best;
    }
    const auto low = static_cast<size_t>(std::max(0.0, expected - window));
    const auto high = static_cast<size_t>(
        std::min(static_cast<double>(reference.size() - count), expected + window));
    if (low > high) {
        return best;
    }
    const auto centre =
        std::min(high, std::max(low, static_cast<size_t>(std::max(0.0, std::round(expected)))));
    const auto tryOffset = [&](size_t offset) {
        // Once a match is found, every other offset is given up after a few
        // samples.
        const double bound = std::min(best.second, 4.0) * power;
        double error = 0;
        for (size_t i = 0; i < count && error < bound; ++i) {
            const double d = sound[from + i] - reference[offset + i];
            error += d * d;
        }
        // Of equal matches the earliest wins.
        if (error / power < best.second || (error / power == best.second && offset < best.first)) {
            best = {offset, error / power};
        }
    };
    // Outwards from the expected place, where the match usually lies, so
    // that it is found first and the rest of the window costs little.
    tryOffset(centre);
    for (size_t step = 1; centre + step <= high || centre >= low + step; ++step) {
        if (centre + step <= high) {
            tryOffset(centre + step);
        }
        if (centre >= low + step) {
            tryOffset(centre - step);
        }
    }
    // A server may scale the sound (PipeWire spreads a mono stream over two
    // channels at -3 dB): the error is the part that no gain explains.
    double cross = 0;
    double energy = 0;
    for (size_t i = 0; i < count && best.second < 1e9; ++i) {
        cross += static_cast<double>(sound[from + i]) * reference[best.first + i];
        energy += static_cast<double>(reference[best.first + i]) * reference[best.first + i];
    }
    if (energy > 0) {
        best.second = std::max(0.0, 1.0 - cross * cross / (energy * power));
    }
    return best;
}

} // namespace MonitorSound
