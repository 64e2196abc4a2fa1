/*
 * Implements the exported C player API as checks in front of each handle's PlayerSession. Each
 * handle call first goes through checkHandle, which asks the registry and then compares the tag.
 * Most calls then refuse a closed session before passing on to the session or its mixer. Times
 * come in as milliseconds and are turned into nanoseconds, and go out as milliseconds again.
 * Initialisation is counted: the first vdn_initialize sets up the allocators and loggers, and only
 * the matching last vdn_shutdown takes them down.
 */
#include "HandleRegistry.h"
#include "PlayerHandle.h"
#include "logging/EngineLoggers.h"
#include "logging/Log.h"
#include "logging/LoggerList.h"
#include "memory/EngineAllocators.h"
#include "memory/Rational.h"
#include "veradin_player.h"

using namespace Veradin;

namespace {

constexpr const char* kModule = "Veradin Player";

// Not synchronised: initialisation and shutdown must not overlap other calls.
int32_t initializationCount = 0;
// Read by the first initialisation; changed only while not initialised, so
// that no engine thread walks the logger list meanwhile.
bool consoleLogEnabled = true;

// Null, or the live handle with a valid tag. Only a handle that vdn_create
// made and vdn_destroy has not released is read at all.
PlayerHandle* checkHandle(vdn_handle handle) {
    // The registry is asked first, so a stale or foreign pointer is never dereferenced; the tag is
    // read only on a handle the registry knows.
    PlayerHandle* player = HandleRegistry::find(handle);
    if (player != nullptr && player->tag == PlayerHandle::kTag) {
        return player;
    }
    VDN_LOG_ERROR(kModule, "Provided invalid handle!");
    return nullptr;
}

bool isClosed(PlayerHandle* player) {
    return player->session.state() == PlayerSession::Closed;
}

// Turns session nanoseconds into API milliseconds, for example 1 500 000 000 ns into 1500 ms.
int64_t toMilliseconds(int64_t nanoseconds) {
    return rescale(nanoseconds, kNanoseconds, kMilliseconds);
}

int32_t seekTo(vdn_handle handle, uint64_t position, bool keepPaused) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    if (isClosed(player)) {
        return VDN_ERROR_INVALID_STATE;
    }
    // Positions beyond the representable range land at the far end.
    const uint64_t limit = static_cast<uint64_t>(INT64_MAX) / 1000000;
    // The clamp keeps the multiplication below within int64_t: limit is INT64_MAX / 1000000 =
    // 9223372036854 ms, and any larger position seeks there.
    const uint64_t clamped = position > limit ? limit : position;
    // Milliseconds become nanoseconds, so a seek to 1000 asks the session for 1 000 000 000 ns.
    // keepPaused is the only difference between vdn_seek and vdn_seek_keep_state.
    player->session.seek(static_cast<int64_t>(clamped) * 1000000, keepPaused);
    return VDN_SUCCESS;
}

void forwardState(void* context, int32_t state) {
    // The session passes the handle as context. These forwarders call the application's functions
    // with the application's own data pointer and do not check them, so they are installed only
    // after stateCallbacks has been filled.
    auto* player = static_cast<PlayerHandle*>(context);
    player->stateCallbacks.state(state, player->stateCallbacks.data);
}

void forwardSpeed(void* context, int32_t speed) {
    auto* player = static_cast<PlayerHandle*>(context);
    player->stateCallbacks.speed(speed, player->stateCallbacks.data);
}

// The common checks of the channel queries: output pointer, state, index.
int32_t checkChannelQuery(PlayerHandle* player, uint32_t channel, const void* out,
                          const char* nullMessage) {
    // The checks run in the order output, state, channel, so a null output gives
    // VDN_ERROR_INVALID_PARAMETER even on a closed session.
    if (out == nullptr) {
        VDN_LOG_ERROR(kModule, "%s", nullMessage);
        return VDN_ERROR_INVALID_PARAMETER;
    }
    if (isClosed(player)) {
        return VDN_ERROR_INVALID_STATE;
    }
    if (channel >= player->session.mixer().channelCount()) {
        return VDN_ERROR_INVALID_AUDIO_CHANNEL;
    }
    return VDN_SUCCESS;
}

int32_t checkChannelChange(PlayerHandle* player, uint32_t channel) {
    // The same state and index checks without an output pointer, for the setters and the muted
    // query.
    if (isClosed(player)) {
        return VDN_ERROR_INVALID_STATE;
    }
    if (channel >= player->session.mixer().channelCount()) {
        return VDN_ERROR_INVALID_AUDIO_CHANNEL;
    }
    return VDN_SUCCESS;
}

} // namespace

extern "C" {

int32_t vdn_api_version(void) {
    return 4;
}

int32_t vdn_initialize(const char* log_file) {
    // A nested call only raises the count; its log_file argument is ignored.
    if (initializationCount > 0) {
        ++initializationCount;
        return VDN_SUCCESS;
    }
    // When the allocators fail, the count stays zero, so a later call tries the whole setup again.
    if (!initializeAllocators(kSharedRingSize)) {
        return VDN_ERROR_INITIALIZATION_FAILED;
    }
    // The console flag is read as it stands now; vdn_set_console_log can change it only while the
    // count is zero.
    if (consoleLogEnabled) {
        LoggerList::add(&consoleLogger());
    }
    // The file logger is added only when a path is given.
    if (log_file != nullptr) {
        fileLogger().writer().open(log_file);
        LoggerList::add(&fileLogger());
    }
    initializationCount = 1;
    return VDN_SUCCESS;
}

int32_t vdn_shutdown(void) {
    if (initializationCount == 0) {
        VDN_LOG_ERROR(kModule, "Player module has not been initialized!");
        return VDN_ERROR_NOT_INITIALIZED;
    }
    // Only the call that brings the count to zero takes anything down: both loggers leave the list
    // before the file closes, and the allocators go last.
    if (--initializationCount == 0) {
        LoggerList::remove(&consoleLogger());
        LoggerList::remove(&fileLogger());
        fileLogger().writer().close();
        shutdownAllocators();
    }
    return VDN_SUCCESS;
}

int32_t vdn_set_console_log(int32_t enabled) {
    // Refused while initialised, because the flag is read only at the first initialisation.
    if (initializationCount > 0) {
        return VDN_ERROR_INVALID_STATE;
    }
    consoleLogEnabled = enabled != 0;
    return VDN_SUCCESS;
}

const char* vdn_get_code_string(int32_t code) {
    // Gives each known code its constant's name; any other value gives "Unknown code".
    switch (code) {
    case VDN_SUCCESS:
        return "VDN_SUCCESS";
    case VDN_ERROR_INITIALIZATION_FAILED:
        return "VDN_ERROR_INITIALIZATION_FAILED";
    case VDN_ERROR_NOT_INITIALIZED:
        return "VDN_ERROR_NOT_INITIALIZED";
    case VDN_ERROR_OUT_OF_MEMORY:
        return "VDN_ERROR_OUT_OF_MEMORY";
    case VDN_ERROR_INVALID_HANDLE:
        return "VDN_ERROR_INVALID_HANDLE";
    case VDN_ERROR_INVALID_PARAMETER:
        return "VDN_ERROR_INVALID_PARAMETER";
    case VDN_ERROR_INVALID_STATE:
        return "VDN_ERROR_INVALID_STATE";
    case VDN_ERROR_OPERATION_FAILED:
        return "VDN_ERROR_OPERATION_FAILED";
    case VDN_ERROR_INVALID_AUDIO_CHANNEL:
        return "VDN_ERROR_INVALID_AUDIO_CHANNEL";
    case VDN_ERROR_OPEN_FILE:
        return "VDN_ERROR_OPEN_FILE";
    case VDN_ERROR_OPEN_AUDIO:
        return "VDN_ERROR_OPEN_AUDIO";
    case VDN_ERROR_OPEN_VIDEO:
        return "VDN_ERROR_OPEN_VIDEO";
    default:
        return "Unknown code";
    }
}

int32_t vdn_create(vdn_handle* handle, const vdn_video_callbacks* video_callbacks) {
    if (initializationCount == 0) {
        VDN_LOG_ERROR(kModule, "Player module has not been initialized!");
        return VDN_ERROR_NOT_INITIALIZED;
    }
    if (handle == nullptr) {
        VDN_LOG_ERROR(kModule, "Provided parameter 'handle' is null!");
        return VDN_ERROR_INVALID_PARAMETER;
    }
    if (video_callbacks == nullptr) {
        VDN_LOG_ERROR(kModule, "Provided parameter 'video_callbacks' is null!");
        return VDN_ERROR_INVALID_PARAMETER;
    }
    Allocator& allocator = *defaultAllocator();
    // The handle is built in the default allocator and gets that same allocator for its session.
    PlayerHandle* player = createObject<PlayerHandle>(allocator, &allocator, video_callbacks);
    if (player == nullptr) {
        return VDN_ERROR_OUT_OF_MEMORY;
    }
    // A session that fails to start is destroyed before the handle is made known, and the failure
    // is reported as VDN_ERROR_OUT_OF_MEMORY.
    if (!player->session.start()) {
        destroyObject(allocator, player);
        return VDN_ERROR_OUT_OF_MEMORY;
    }
    // Registered only once the session has started, so checkHandle never finds a half-built
    // handle.
    HandleRegistry::add(player);
    *handle = player;
    return VDN_SUCCESS;
}

int32_t vdn_destroy(vdn_handle handle) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    // Taken out of the registry before the session shuts down and the memory goes back, so find no
    // longer returns it.
    HandleRegistry::remove(player);
    player->session.shutdown();
    destroyObject(*defaultAllocator(), player);
    return VDN_SUCCESS;
}

int32_t vdn_set_state_changed_callbacks(vdn_handle handle,
                                        const vdn_state_callbacks* state_callbacks) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    if (state_callbacks == nullptr) {
        VDN_LOG_ERROR(kModule, "Provided parameter 'state_callbacks' is null!");
        return VDN_ERROR_INVALID_PARAMETER;
    }
    // All three fields, data included, must be non-null; a refused structure leaves the earlier
    // callbacks in place.
    if (state_callbacks->state == nullptr) {
        VDN_LOG_ERROR(kModule, "Provided parameter 'state_callbacks.state' is null!");
        return VDN_ERROR_INVALID_PARAMETER;
    }
    if (state_callbacks->speed == nullptr) {
        VDN_LOG_ERROR(kModule, "Provided parameter 'state_callbacks.speed' is null!");
        return VDN_ERROR_INVALID_PARAMETER;
    }
    if (state_callbacks->data == nullptr) {
        VDN_LOG_ERROR(kModule, "Provided parameter 'state_callbacks.data' is null!");
        return VDN_ERROR_INVALID_PARAMETER;
    }
    // Copied into the handle, so the caller's structure need not live past this call.
    player->stateCallbacks = *state_callbacks;
    player->session.setStateCallback({player, &forwardState});
    player->session.setSpeedCallback({player, &forwardSpeed});
    return VDN_SUCCESS;
}

int32_t vdn_open(vdn_handle handle, const char* file) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    if (file == nullptr) {
        VDN_LOG_ERROR(kModule, "Provided parameter 'file' is null!");
        return VDN_ERROR_INVALID_PARAMETER;
    }
    // The session's result is returned unchanged; for a missing file the C test expects
    // VDN_ERROR_OPEN_FILE with the state still closed.
    return player->session.open(file);
}

int32_t vdn_open_refusal(vdn_handle handle, const char** codec) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    if (codec == nullptr) {
        VDN_LOG_ERROR(kModule, "Provided parameter 'codec' is null!");
        return VDN_ERROR_INVALID_PARAMETER;
    }
    // Answers in any state: the refusal's reason is the return value and *codec gets its codec
    // text.
    const Refusal& refusal = player->session.refusal();
    *codec = refusal.codec();
    return refusal.reason();
}

int32_t vdn_close(vdn_handle handle) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    if (isClosed(player)) {
        return VDN_ERROR_INVALID_STATE;
    }
    player->session.close();
    return VDN_SUCCESS;
}

int32_t vdn_play(vdn_handle handle) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    if (isClosed(player)) {
        return VDN_ERROR_INVALID_STATE;
    }
    player->session.play();
    return VDN_SUCCESS;
}

int32_t vdn_pause(vdn_handle handle) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    if (isClosed(player)) {
        return VDN_ERROR_INVALID_STATE;
    }
    player->session.pause();
    return VDN_SUCCESS;
}

int32_t vdn_stop(vdn_handle handle) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    if (isClosed(player)) {
        return VDN_ERROR_INVALID_STATE;
    }
    player->session.stop();
    return VDN_SUCCESS;
}

int32_t vdn_seek(vdn_handle handle, uint64_t position) {
    return seekTo(handle, position, false);
}

int32_t vdn_seek_keep_state(vdn_handle handle, uint64_t position) {
    return seekTo(handle, position, true);
}

int32_t vdn_set_speed(vdn_handle handle, int32_t speed) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    // Accepted in any state and not range-checked here; a change reaches the application through
    // forwardSpeed, as the C test counts.
    player->session.setSpeed(speed);
    return VDN_SUCCESS;
}

int32_t vdn_speed(vdn_handle handle) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    return player->session.speed();
}

int32_t vdn_state(vdn_handle handle) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    return player->session.state();
}

int64_t vdn_stream_beginning(vdn_handle handle) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    if (isClosed(player)) {
        return VDN_ERROR_INVALID_STATE;
    }
    // A negative beginning from the session becomes VDN_ERROR_INVALID_STATE, since error codes and
    // millisecond values share the one int64_t return.
    const int64_t beginning = player->session.beginning();
    return beginning < 0 ? VDN_ERROR_INVALID_STATE : toMilliseconds(beginning);
}

int64_t vdn_stream_duration(vdn_handle handle) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    if (isClosed(player)) {
        return VDN_ERROR_INVALID_STATE;
    }
    const int64_t duration = player->session.duration();
    return duration < 0 ? VDN_ERROR_INVALID_STATE : toMilliseconds(duration);
}

int64_t vdn_stream_position(vdn_handle handle) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    if (isClosed(player)) {
        return VDN_ERROR_INVALID_STATE;
    }
    // Unlike beginning and duration, the position goes through without a sign check.
    return toMilliseconds(player->session.position());
}

int32_t vdn_audio_channel_count(vdn_handle handle) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    if (isClosed(player)) {
        return VDN_ERROR_INVALID_STATE;
    }
    return static_cast<int32_t>(player->session.mixer().channelCount());
}

int32_t vdn_audio_channel_code(vdn_handle handle, uint32_t channel, const char** code) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    // The output is written only when every check passes, so on error the caller's variable keeps
    // its value.
    const int32_t result =
        checkChannelQuery(player, channel, code, "Provided parameter 'code' is null!");
    if (result == VDN_SUCCESS) {
        *code = player->session.mixer().code(channel);
    }
    return result;
}

int32_t vdn_audio_channel_name(vdn_handle handle, uint32_t channel, const char** name) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    const int32_t result =
        checkChannelQuery(player, channel, name, "Provided parameter 'name' is null!");
    if (result == VDN_SUCCESS) {
        *name = player->session.mixer().name(channel);
    }
    return result;
}

int32_t vdn_audio_channel_volume(vdn_handle handle, uint32_t channel, float* volume) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    const int32_t result =
        checkChannelQuery(player, channel, volume, "Provided parameter 'volume' is null!");
    if (result == VDN_SUCCESS) {
        *volume = player->session.mixer().volume(channel);
    }
    return result;
}

int32_t vdn_audio_channel_is_muted(vdn_handle handle, uint32_t channel) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    // On success the answer is 1 or 0; any other value is an error code.
    const int32_t result = checkChannelChange(player, channel);
    if (result != VDN_SUCCESS) {
        return result;
    }
    return player->session.mixer().isMuted(channel) ? 1 : 0;
}

int32_t vdn_audio_set_channel_volume(vdn_handle handle, uint32_t channel, float volume) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    const int32_t result = checkChannelChange(player, channel);
    // The volume goes to the mixer unchecked.
    if (result == VDN_SUCCESS) {
        player->session.mixer().setVolume(channel, volume);
    }
    return result;
}

int32_t vdn_audio_set_channel_muted(vdn_handle handle, uint32_t channel, int32_t muted) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    const int32_t result = checkChannelChange(player, channel);
    if (result == VDN_SUCCESS) {
        player->session.mixer().setMuted(channel, muted != 0);
    }
    return result;
}

int32_t vdn_audio_master_volume(vdn_handle handle, float* volume) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    // Master volume has no closed-state check, unlike the channel calls, so it works with no file
    // open, as the C test shows with 0.5.
    if (volume == nullptr) {
        VDN_LOG_ERROR(kModule, "Provided parameter 'volume' is null!");
        return VDN_ERROR_INVALID_PARAMETER;
    }
    *volume = player->session.mixer().masterVolume();
    return VDN_SUCCESS;
}

int32_t vdn_audio_set_master_volume(vdn_handle handle, float volume) {
    PlayerHandle* player = checkHandle(handle);
    if (player == nullptr) {
        return VDN_ERROR_INVALID_HANDLE;
    }
    // The volume goes to the mixer unchecked, in any state.
    player->session.mixer().setMasterVolume(volume);
    return VDN_SUCCESS;
}

} // extern "C"
