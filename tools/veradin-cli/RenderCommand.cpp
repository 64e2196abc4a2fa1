/*
 * Implements the render command. It first reads the recording with a Recording to learn its rate,
 * start and end, then reserves a temporary output file. It then plays the file through a
 * PlayerSession whose audio output is a SampleWindow built on the WAV writer and a Completion,
 * with setSpan giving the frames to keep. The main thread waits on that Completion, which the
 * state callback also signals when the session stops or closes, and draws progress meanwhile. Only
 * a run that returns 0 renames the temporary file to the output name.
 */
#include "RenderCommand.h"

#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "Completion.h"
#include "EngineContext.h"
#include "Interruption.h"
#include "OutputFile.h"
#include "ProgressBar.h"
#include "Recording.h"
#include "SampleWindow.h"
#include "memory/EngineAllocators.h"
#include "memory/Rational.h"
#include "output/WavFileAudioOutput.h"
#include "player/PlayerSession.h"

using namespace Veradin;

namespace {

constexpr const char* kRenderUsage =
    "Usage: veradin-cli render FILE -o OUT.wav [--speed 0.5|1|2] [--master V]\n"
    "                          [--volume CH=V]... [--mute CH]... [--from MS] [--to MS]\n"
    "\n"
    "Mixes the recording's channels into one mono 32-bit float WAV file at the\n"
    "recording's sampling rate, as fast as the machine allows, exactly as playback\n"
    "mixes and stretches them. OUT.wav appears only once it is complete.\n"
    "  -o OUT.wav      the file to write (required)\n"
    "  --speed S       half, normal or double speed, pitch kept (default 1)\n"
    "  --master V      master volume from 0 to 1\n"
    "  --volume CH=V   volume of channel CH (index from 0, code or name), 0 to 1\n"
    "  --mute CH       mute channel CH\n"
    "  --from MS       begin MS milliseconds after the beginning of the recording\n"
    "  --to MS         end MS milliseconds after the beginning (default: its end)\n"
    "Exits with 2 when the command line, the recording or the output is unusable.\n";

// Turns the --from/--to difference from milliseconds into nanoseconds.
constexpr int64_t kNanosecondsPerMillisecond = 1000000;

// setSpeed receives the parsed code unchanged, so the codes must match.
static_assert(kHalfSpeed == PlayerSession::Halfed && kNormalSpeed == PlayerSession::Normal &&
                  kDoubleSpeed == PlayerSession::Doubled,
              "the command line's speed codes are the session's");

struct RenderOptions {
    MixOptions mix;
    SpanOptions span;
};

// Output frames for a span of media time: at speed s each frame stands for
// s / rate seconds of the recording.
int64_t outputFrames(int64_t nanoseconds, uint32_t rate, int32_t speed) {
    const auto r = static_cast<int32_t>(rate);
    // Example: 1 s of media (1e9 ns) at 48000 Hz gives 48000 frames at normal speed, 96000 at half
    // (each frame 1/96000 s) and 24000 at double (each frame 2/48000 s).
    const Rational frame = speed == kHalfSpeed     ? Rational{1, 2 * r}
                           : speed == kDoubleSpeed ? Rational{2, r}
                                                   : Rational{1, r};
    return rescale(nanoseconds, kNanoseconds, frame);
}

int64_t outputMilliseconds(uint64_t frames, uint32_t rate) {
    // Example: 96000 frames at 48000 Hz are 2000 ms of output.
    return rescale(static_cast<int64_t>(frames), Rational{1, static_cast<int32_t>(rate)},
                   kMilliseconds);
}

void onStateChange(void* context, int32_t state) {
    // The end of the file stops the session (and a failure there closes it).
    if (state == PlayerSession::Stopped || state == PlayerSession::Closed) {
        static_cast<Completion*>(context)->signal();
    }
}

bool applyChannelSettings(AudioMixer& mixer, const MixOptions& mix) {
    for (const ChannelSetting& setting : mix.channels) {
        // Resolves the channel by index, code or name against the session's mixer.
        const int32_t channel = findChannel(
            setting.channel, mixer.channelCount(), [&mixer](uint32_t i) { return mixer.code(i); },
            [&mixer](uint32_t i) { return mixer.name(i); });
        if (channel < 0) {
            std::fprintf(stderr, "veradin-cli render: no channel '%s' in this recording\n",
                         setting.channel.c_str());
            return false;
        }
        if (setting.mute) {
            mixer.setMuted(static_cast<uint32_t>(channel), true);
        } else {
            mixer.setVolume(static_cast<uint32_t>(channel), setting.volume);
        }
    }
    if (mix.master >= 0) {
        mixer.setMasterVolume(mix.master);
    }
    return true;
}

// What the recording tells before rendering: its rate and where it begins
// and ends; 2 after a message when it cannot be rendered as asked.
struct Plan {
    uint32_t rate = 0;
    int64_t from = 0;
    int64_t end = -1;
};

// Uses its own Recording, which is closed on return, before the session opens the file itself. It
// returns 2 after a message, or 0 with plan filled.
int plan(const char* file, const RenderOptions& options, Plan& plan) {
    Recording recording;
    if (!recording.open("render", file)) {
        return 2;
    }
    if (recording.selectedAudio() < 0) {
        std::fprintf(stderr, "veradin-cli render: '%s' has no audio stream to render\n", file);
        return 2;
    }
    // Output frames are counted against the selected audio stream's rate, which is also the WAV
    // file's rate.
    plan.rate = recording.streams()[static_cast<uint32_t>(recording.selectedAudio())].rate;
    if (!recording.startsBeforeTheEnd("render", options.span.fromMs)) {
        return 2;
    }
    plan.from = recording.at(options.span.fromMs);
    // The end is kept only when length() is known, so no size is predicted for a file whose end
    // lies before its origin.
    plan.end = recording.length() >= 0 ? recording.end() : -1;
    return 0;
}

// Plays the recording through `session` into the window until the span is
// complete or the file ends; 0, or the exit code after a message.
int play(PlayerSession& session, SampleWindow& window, WavFileAudioOutput& wav, const char* file,
         const RenderOptions& options, const Plan& plan, Completion& completion) {
    const int32_t opened = session.open(file);
    if (opened != 0) {
        const std::string refused = refusalText(session.refusal());
        std::fprintf(stderr, "veradin-cli render: the player cannot open '%s' (code %d)%s%s\n",
                     file, opened, refused.empty() ? "" : ": ", refused.c_str());
        return 2;
    }
    // Any clock mode other than AudioClock ends the command with 2, reported as the output not
    // being writable.
    if (session.clockMode() != PlayerSession::AudioClock) {
        std::fprintf(stderr, "veradin-cli render: cannot write '%s'\n", options.span.output);
        return 2;
    }
    if (!applyChannelSettings(session.mixer(), options.mix)) {
        return 2;
    }
    session.setSpeed(options.mix.speed);
    // The speed is read back and used for every frame count, rather than the speed that was asked
    // for.
    const int32_t speed = session.speed();

    uint64_t count = SampleWindow::kToTheEnd;
    // Example: from 0 with an end at 10 s and 48 kHz at normal speed expects 480000 frames; --to
    // 4000 gives count 192000, which becomes the expectation because it is smaller.
    int64_t expected = plan.end >= 0 ? outputFrames(plan.end - plan.from, plan.rate, speed) : -1;
    if (options.span.toMs >= 0) {
        count = static_cast<uint64_t>(
            outputFrames((options.span.toMs - options.span.fromMs) * kNanosecondsPerMillisecond,
                         plan.rate, speed));
        if (expected < 0 || static_cast<int64_t>(count) < expected) {
            expected = static_cast<int64_t>(count);
        }
    }
    // Checked before any seek or sample, so an oversized span ends with 2 and leaves no output.
    if (expected > static_cast<int64_t>(WavFileAudioOutput::kMaxFrames)) {
        std::fprintf(stderr,
                     "veradin-cli render: %lld samples would not fit in a WAV file (4 GiB at "
                     "most); render a shorter span with --from and --to\n",
                     static_cast<long long>(expected));
        return 2;
    }

    if (options.span.fromMs > 0) {
        // A negative result is a failed seek. Otherwise the window drops the output frames between
        // the position found and plan.from. Example: asking for 5 s, finding 4.5 s at 48 kHz and
        // normal speed drops 24000 frames.
        const int64_t found = session.seek(plan.from);
        if (found < 0) {
            std::fprintf(stderr, "veradin-cli render: cannot seek to %lld ms in '%s'\n",
                         static_cast<long long>(options.span.fromMs), file);
            return 1;
        }
        window.setSpan(static_cast<uint64_t>(outputFrames(plan.from - found, plan.rate, speed)),
                       count);
    } else {
        // From the beginning nothing is dropped, and playback is started explicitly.
        window.setSpan(0, count);
        session.play();
    }

    ProgressBar progress(
        expected >= 0 ? outputMilliseconds(static_cast<uint64_t>(expected), plan.rate) : -1);
    // Polls every 100 ms. An interrupt returns 130 at once, and renderCommand then shuts the
    // session down while the OutputFile destructor removes the temporary file.
    while (!completion.waitFor(100)) {
        if (Interruption::requested()) {
            return 130;
        }
        progress.show(outputMilliseconds(window.passed(), plan.rate));
    }
    // wav.failed() is read only after the session is closed, so it covers the whole run.
    session.close();
    if (wav.failed()) {
        std::fprintf(stderr, "veradin-cli render: writing '%s' failed\n", options.span.output);
        return 1;
    }
    // This last show records the final count, so finish has it when the total is unknown.
    progress.show(outputMilliseconds(window.passed(), plan.rate));
    progress.finish();
    return 0;
}

} // namespace

int renderCommand(int argc, char** argv) {
    RenderOptions options;
    CommandLine commandLine("render", kRenderUsage);
    commandLine.addMixOptions(options.mix);
    commandLine.addSpan(options.span);
    int exitCode = 0;
    if (!commandLine.parse(argc, argv, exitCode)) {
        return exitCode;
    }
    // Watching begins before any work, so an interrupt during the render is seen by the loop in
    // play.
    Interruption::watch();
    // Declared before the output, window and session, so it is destroyed after them.
    EngineContext engine(commandLine.engineLog());
    if (!engine.ready()) {
        return 1;
    }
    Plan renderPlan;
    const int planned = plan(commandLine.file(), options, renderPlan);
    if (planned != 0) {
        return planned;
    }
    OutputFile output("render", options.span.output);
    if (!output.reserve()) {
        return 2;
    }
    // The WAV writer fills the temporary file; the target name appears only at commit.
    WavFileAudioOutput wav(output.temporaryPath().c_str());
    Completion completion;
    SampleWindow window(wav, completion);
    PlayerSession session(defaultAllocator(), &window, nullptr);
    if (!session.start()) {
        std::fputs("veradin-cli render: the player cannot start\n", stderr);
        return 1;
    }
    // The callback is set after start and before play opens the file, so the stop at the end
    // reaches the Completion.
    session.setStateCallback({&completion, &onStateChange});
    const int result =
        play(session, window, wav, commandLine.file(), options, renderPlan, completion);
    // shutdown runs for every result, before the OutputFile destructor deletes an uncommitted
    // file.
    session.shutdown();
    // 130 follows the shell convention of 128 plus the interrupt signal.
    if (result == 130) {
        std::fputs("veradin-cli render: interrupted; nothing written\n", stderr);
        return result;
    }
    if (result != 0) {
        return result;
    }
    // Reached only on success; every earlier return leaves the temporary file to the destructor,
    // which removes it.
    if (!output.commit()) {
        return 1;
    }
    return 0;
}
