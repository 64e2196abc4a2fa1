/*
 * Implements the play command on the engine's exported functions alone. It parses the options,
 * initialises the engine and creates a player whose video callbacks drop every picture and whose
 * state callbacks record into an Events object. It then polls keys and redraws a status line until
 * the recording ends, q is pressed, the --for time passes or the player closes by itself. The
 * engine's threads write Events through onState and onSpeed while the main loop only reads it,
 * which is why every field is atomic. Teardown runs in reverse order: close, destroy, shutdown.
 */
#include "PlayCommand.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include <portaudio.h>
#include <unistd.h>

#include "CommandLine.h"
#include "Terminal.h"
#include "TimeText.h"
#include "veradin_player.h"

namespace {

constexpr const char* kPlayUsage =
    "Usage: veradin-cli play FILE [--speed 0.5|1|2] [--start MS] [--master V]\n"
    "                        [--volume CH=V]... [--mute CH]... [--for MS]\n"
    "\n"
    "Plays a recording through the default sound device and exits at its end.\n"
    "  --speed S       half, normal or double speed, pitch kept (default 1)\n"
    "  --start MS      begin MS milliseconds after the beginning of the recording\n"
    "  --master V      master volume from 0 to 1\n"
    "  --volume CH=V   volume of channel CH (index from 0, code or name), 0 to 1\n"
    "  --mute CH       mute channel CH\n"
    "  --for MS        stop after MS milliseconds of wall time\n"
    "Keys, when standard input is a terminal: space pause/resume, left/right 10 s,\n"
    "1/2/3 speed x0.5/x1/x2, m mute, q quit.\n";

// startMs and forMs stay -1 when the option was not given.
struct PlayOptions {
    const char* file = nullptr;
    MixOptions mix;
    int64_t startMs = -1;
    int64_t forMs = -1;
    EngineLogOptions log;
};

// The parsed --speed goes to vdn_set_speed unchanged, so the command line's codes must equal the
// API's.
static_assert(kHalfSpeed == VDN_SPEED_HALFED && kNormalSpeed == VDN_SPEED_NORMAL &&
                  kDoubleSpeed == VDN_SPEED_DOUBLED,
              "the command line's speed codes are the API's");

// Events from the engine's threads, read by the main loop.
struct Events {
    std::atomic<int32_t> state{VDN_STATE_CLOSED};
    std::atomic<int32_t> speed{VDN_SPEED_NORMAL};
    std::atomic<bool> playing{false};
    std::atomic<bool> ended{false};
};

void onState(int32_t state, void* data) {
    auto* events = static_cast<Events*>(data);
    // Stopped while playing is the end of the recording; a stop of ours
    // comes only after we left the loop.
    if (state == VDN_STATE_STOPPED && events->playing.load()) {
        // playing still holds the previous state here, because it is updated only on the next
        // line.
        events->ended = true;
    }
    events->playing = state == VDN_STATE_PLAYING;
    events->state = state;
}

void onSpeed(int32_t speed, void* data) {
    static_cast<Events*>(data)->speed = speed;
}

// The player is given no window; this callback answers 0 for any picture size, and the others
// discard every event and frame.
int32_t acceptPicture(uint32_t, uint32_t, void*) {
    return 0;
}
void ignoreEvent(void*) {}
void ignorePicture(const vdn_video_frame*, void*) {}

bool parseOptions(int argc, char** argv, PlayOptions& options, int& exitCode) {
    CommandLine commandLine("play", kPlayUsage);
    commandLine.addMixOptions(options.mix);
    commandLine.addMilliseconds("--start", options.startMs);
    commandLine.addMilliseconds("--for", options.forMs);
    if (!commandLine.parse(argc, argv, exitCode)) {
        return false;
    }
    options.file = commandLine.file();
    options.log = commandLine.engineLog();
    return true;
}

// Resolves an index, code or name through findChannel, handing it lookups that fetch channel i's
// code or name from the player; negative when nothing matches.
int32_t channelOf(vdn_handle player, const std::string& wanted) {
    return findChannel(
        wanted, static_cast<uint32_t>(vdn_audio_channel_count(player)),
        [player](uint32_t i) {
            const char* code = nullptr;
            vdn_audio_channel_code(player, i, &code);
            return code;
        },
        [player](uint32_t i) {
            const char* name = nullptr;
            vdn_audio_channel_name(player, i, &name);
            return name;
        });
}

const char* stateText(int32_t state) {
    switch (state) {
    case VDN_STATE_PLAYING:
        return "playing";
    case VDN_STATE_PAUSED:
        // Each state text is seven characters wide, so rewriting the line after a carriage return
        // covers the previous text completely.
        return "paused ";
    case VDN_STATE_STOPPED:
        return "stopped";
    default:
        return "closed ";
    }
}

const char* speedText(int32_t speed) {
    // Padded to four characters for the same reason as the state texts.
    return speed == VDN_SPEED_HALFED ? "x0.5" : speed == VDN_SPEED_DOUBLED ? "x2  " : "x1  ";
}

// The engine's sound output holds one PortAudio initialisation for as long as
// its device is open and none after a failed open, and this process has one
// player: an uninitialised PortAudio after an open means no sound device.
bool soundDeviceOpen() {
    // Pa_GetDeviceCount returns paNotInitialized when no initialisation is held, which by the rule
    // above means the engine's sound output did not open.
    return Pa_GetDeviceCount() != paNotInitialized;
}

// Prints the engine's text for the code and gives exit code 1.
int fail(const char* what, int32_t code) {
    std::fprintf(stderr, "veradin-cli: %s: %s\n", what, vdn_get_code_string(code));
    return 1;
}

// Opens the recording, applies the mix, starts playback and runs the key loop. It returns 0 on an
// end or quit, 1 when the engine fails or the player closes by itself, and 2 for an unknown
// channel.
int run(vdn_handle player, const PlayOptions& options, Events& events) {
    const int32_t opened = vdn_open(player, options.file);
    if (opened != VDN_SUCCESS) {
        return fail("cannot open the recording", opened);
    }
    // Asked only when there is audio, since a recording without channels has nothing to play
    // through a device.
    if (vdn_audio_channel_count(player) > 0 && !soundDeviceOpen()) {
        std::fputs("veradin-cli: sound is off: no sound device could be opened\n", stderr);
    }
    for (const ChannelSetting& setting : options.mix.channels) {
        const int32_t channel = channelOf(player, setting.channel);
        // An unknown channel ends the command with 2 before anything is heard.
        if (channel < 0) {
            std::fprintf(stderr, "veradin-cli: no channel '%s' in this recording\n",
                         setting.channel.c_str());
            return 2;
        }
        if (setting.mute) {
            vdn_audio_set_channel_muted(player, static_cast<uint32_t>(channel), 1);
        } else {
            vdn_audio_set_channel_volume(player, static_cast<uint32_t>(channel), setting.volume);
        }
    }
    if (options.mix.master >= 0) {
        vdn_audio_set_master_volume(player, options.mix.master);
    }
    vdn_set_speed(player, options.mix.speed);
    const int64_t beginning = vdn_stream_beginning(player);
    // Positions are counted from origin, the recording's beginning, or 0 when that is not
    // positive. Example: a beginning of 5000 and --start 2000 seek to 7000.
    const int64_t origin = beginning > 0 ? beginning : 0;
    const int64_t end = vdn_stream_duration(player);
    if (options.startMs >= 0) {
        vdn_seek(player, static_cast<uint64_t>(origin + options.startMs));
    } else {
        vdn_play(player);
    }

    Terminal terminal;
    const bool statusLine = isatty(fileno(stderr)) != 0;
    const auto started = std::chrono::steady_clock::now();
    float savedMaster = 1.0f;
    bool muted = false;
    int result = 0;
    // readKey waits up to 100 ms, so the status line is redrawn and --for is checked about ten
    // times a second.
    while (!events.ended.load()) {
        const int key = terminal.readKey(100);
        const int64_t position = vdn_stream_position(player);
        if (key == 'q' || key == 'Q') {
            break;
        } else if (key == ' ') {
            // Space decides from the last state onState reported: it pauses only when that state
            // was playing, and otherwise plays.
            events.state.load() == VDN_STATE_PLAYING ? vdn_pause(player) : vdn_play(player);
        } else if (key == Terminal::Left || key == Terminal::Right) {
            // Example: at 4000 with origin 0, Left asks for -6000, which is clamped to 0. An
            // unknown end (negative) leaves the upper side unclamped.
            int64_t target = position + (key == Terminal::Right ? 10000 : -10000);
            if (target < origin) {
                target = origin;
            }
            if (end >= 0 && target > end) {
                target = end;
            }
            vdn_seek(player, static_cast<uint64_t>(target));
        } else if (key >= '1' && key <= '3') {
            // Keys 1, 2 and 3 give the speed codes 0, 1 and 2.
            vdn_set_speed(player, key - '1');
        } else if (key == 'm' || key == 'M') {
            // The master volume is saved only when muting, so unmuting restores the level in use
            // before m was pressed.
            if (!muted) {
                vdn_audio_master_volume(player, &savedMaster);
            }
            muted = !muted;
            vdn_audio_set_master_volume(player, muted ? 0.0f : savedMaster);
        }
        if (statusLine) {
            std::fprintf(stderr, "\r%s / %s  %s  %s%s",
                         formatTime(position - origin, false).c_str(),
                         formatTime(end >= 0 ? end - origin : -1, false).c_str(),
                         stateText(events.state.load()), speedText(events.speed.load()),
                         muted ? "  muted" : "       ");
            std::fflush(stderr);
        }
        // A closed state after a successful open means the engine closed the player without being
        // asked.
        if (events.state.load() == VDN_STATE_CLOSED) {
            std::fprintf(stderr, "\nveradin-cli: playback ended unexpectedly\n");
            result = 1;
            break;
        }
        if (options.forMs >= 0 && std::chrono::steady_clock::now() - started >=
                                      std::chrono::milliseconds(options.forMs)) {
            break;
        }
    }
    if (statusLine) {
        std::fputc('\n', stderr);
    }
    // vdn_close is skipped when the player has already closed by itself.
    if (vdn_state(player) != VDN_STATE_CLOSED) {
        vdn_close(player);
    }
    return result;
}

} // namespace

int playCommand(int argc, char** argv) {
    PlayOptions options;
    int exitCode = 0;
    if (!parseOptions(argc, argv, options, exitCode)) {
        return exitCode;
    }
    vdn_set_console_log(options.log.verbose ? 1 : 0);
    const int32_t initialized = vdn_initialize(options.log.file);
    if (initialized != VDN_SUCCESS) {
        return fail("engine initialisation failed", initialized);
    }
    Events events;
    vdn_video_callbacks video = {acceptPicture, ignoreEvent, ignorePicture, ignoreEvent, nullptr};
    vdn_state_callbacks states = {onState, onSpeed, &events};
    vdn_handle player = nullptr;
    int32_t result = vdn_create(&player, &video);
    if (result != VDN_SUCCESS) {
        exitCode = fail("cannot create the player", result);
    } else {
        // The callbacks are set before run opens the file, so the first state changes already
        // reach events.
        vdn_set_state_changed_callbacks(player, &states);
        exitCode = run(player, options, events);
        // destroy runs only when create succeeded, while shutdown runs in both cases to balance
        // vdn_initialize.
        vdn_destroy(player);
    }
    vdn_shutdown();
    return exitCode;
}
