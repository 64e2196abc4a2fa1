/*
 * Veradin Player engine: the exported C interface.
 *
 * Plays multi-channel hearing recordings (Ogg, Matroska, WebM): mixes the
 * microphone channels into one mono signal, plays it at half, normal or
 * double speed without a change of pitch and hands every camera picture to
 * the application through a callback.
 *
 * Conventions
 * - Every function returns a 32-bit result code: VDN_SUCCESS (0) or a
 *   negative VDN_ERROR_* value. Functions that return a count, state, speed,
 *   flag or time return the negative code instead when a check fails.
 * - Checks run in a fixed order: the handle first (null or not created by
 *   vdn_create gives VDN_ERROR_INVALID_HANDLE), then the pointer parameters
 *   (VDN_ERROR_INVALID_PARAMETER), then the state. Handle and parameter
 *   failures are written to the engine log at level ERROR.
 * - Strings are UTF-8. Times are milliseconds; volumes are floats from 0.0
 *   to 1.0; channel indices are 0-based.
 * - vdn_initialize and vdn_shutdown must not run concurrently with any other
 *   call. For one handle the control functions (open, close, play, pause,
 *   stop, seek, set_speed, destroy) must come from one thread at a time; the
 *   query and channel functions may be called from any thread.
 * - Callbacks run synchronously on the engine thread that causes them and
 *   must not call a control function of the same handle.
 */
#ifndef VERADIN_PLAYER_H
#define VERADIN_PLAYER_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(VDN_BUILDING_LIBRARY)
#define VDN_EXPORT __declspec(dllexport)
#else
#define VDN_EXPORT __declspec(dllimport)
#endif
#else
#define VDN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. vdn_get_code_string names each one. */
#define VDN_SUCCESS 0
/* The engine's allocators could not be set up. */
#define VDN_ERROR_INITIALIZATION_FAILED (-1)
/* vdn_create or vdn_shutdown was called before vdn_initialize. */
#define VDN_ERROR_NOT_INITIALIZED (-2)
/* The handle could not be allocated or its session could not start. */
#define VDN_ERROR_OUT_OF_MEMORY (-3)
/* The handle is null or was not created by vdn_create. */
#define VDN_ERROR_INVALID_HANDLE (-4)
/* A required pointer parameter is null. */
#define VDN_ERROR_INVALID_PARAMETER (-5)
/* The operation needs an open file, or a stream time is unknown. */
#define VDN_ERROR_INVALID_STATE (-6)
/* The audio channels of the file could not be set up (more than 256). */
#define VDN_ERROR_OPERATION_FAILED (-7)
/* The channel index is not below the channel count. */
#define VDN_ERROR_INVALID_AUDIO_CHANNEL (-8)
/* The file could not be opened or is not a recording the engine reads. */
#define VDN_ERROR_OPEN_FILE (-10)
/* Reserved: a sound device that fails to open is logged, vdn_open still
 * succeeds and playback is silent. No function returns this code. */
#define VDN_ERROR_OPEN_AUDIO (-11)
/* The application's video open callback refused the picture size. */
#define VDN_ERROR_OPEN_VIDEO (-12)

/* Why a recording is not played (vdn_open_refusal). */
#define VDN_REFUSAL_NONE 0
/* It is coded in a codec the engine does not play (FLAC, H.264, ...). */
#define VDN_REFUSAL_UNSUPPORTED_CODEC 1
/* Its stream is encrypted. */
#define VDN_REFUSAL_ENCRYPTED 2
/* A stream's codec header is missing or damaged. */
#define VDN_REFUSAL_DAMAGED_HEADER 3

/* Player states. */
#define VDN_STATE_CLOSED 0  /* no file open */
#define VDN_STATE_STOPPED 1 /* announced by stop and end of file, then paused */
#define VDN_STATE_PLAYING 2
#define VDN_STATE_PAUSED 3

/* Playback speeds. */
#define VDN_SPEED_HALFED 0
#define VDN_SPEED_NORMAL 1
#define VDN_SPEED_DOUBLED 2

/* An engine instance; opaque. */
typedef void* vdn_handle;

/* One picture, owned by the engine and valid only during the frame callback.
 * data holds a planar YUV 4:2:0 picture in one block: the Y plane of
 * width x height bytes (row stride width), then the U plane and then the V
 * plane, each (width / 2) x (height / 2) bytes with row stride width / 2
 * (halves rounded down), 8 bits a sample. Pictures coded otherwise (4:4:4,
 * 4:2:2, 4:4:0, 10 or 12 bits, RGB) arrive converted: chroma averaged, depth
 * rounded, RGB as limited-range BT.601. */
typedef struct vdn_video_frame {
    const uint8_t* data;
    uint32_t width;
    uint32_t height;
} vdn_video_frame;

/* Picture callbacks; copied by vdn_create. All four functions must be set;
 * data is passed back unchanged as their last argument. */
typedef struct vdn_video_callbacks {
    /* A file with video was opened: 0 accepts the picture size, any other
     * value refuses it (vdn_open then returns VDN_ERROR_OPEN_VIDEO). */
    int32_t (*open)(uint32_t width, uint32_t height, void* data);
    /* Every close of the file, also for files without video. */
    void (*close)(void* data);
    /* A picture to show, on the video playback thread. */
    void (*frame)(const vdn_video_frame* frame, void* data);
    /* The picture is to be blanked (stop, end of file). */
    void (*clear)(void* data);
    void* data;
} vdn_video_callbacks;

/* State and speed callbacks; copied by vdn_set_state_changed_callbacks. All
 * three fields must be non-null. */
typedef struct vdn_state_callbacks {
    /* Called after every state change with the new VDN_STATE_* value. */
    void (*state)(int32_t state, void* data);
    /* Called after every speed setting with the VDN_SPEED_* value. */
    void (*speed)(int32_t speed, void* data);
    void* data;
} vdn_state_callbacks;

/* The version of this interface: always 4. */
VDN_EXPORT int32_t vdn_api_version(void);

/* Initialises the engine; reference-counted. The first call sets up the
 * allocators and the loggers: standard error (unless vdn_set_console_log
 * turned it off), and log_file (UTF-8, may be null) truncated and appended
 * to. A log file that cannot be opened is not an error. Later calls only
 * count and ignore log_file.
 * Returns VDN_SUCCESS or VDN_ERROR_INITIALIZATION_FAILED. */
VDN_EXPORT int32_t vdn_initialize(const char* log_file);

/* Chooses whether the engine's log goes to standard error (enabled non-zero,
 * the default) besides the log file, for programs whose own output shares
 * standard error. Call it before the first vdn_initialize; the choice holds
 * from then until it is changed.
 * Returns VDN_SUCCESS, or VDN_ERROR_INVALID_STATE (nothing changes) while
 * the engine is initialised. */
VDN_EXPORT int32_t vdn_set_console_log(int32_t enabled);

/* Undoes one vdn_initialize; the last one removes the loggers and the
 * allocators. Live handles are not checked: destroy them first.
 * Returns VDN_SUCCESS or VDN_ERROR_NOT_INITIALIZED. */
VDN_EXPORT int32_t vdn_shutdown(void);

/* The static name of a result code ("VDN_SUCCESS", ...), or "Unknown code". */
VDN_EXPORT const char* vdn_get_code_string(int32_t code);

/* Creates an engine instance with its threads; *handle receives it. The
 * instance starts closed at normal speed.
 * Returns VDN_SUCCESS, VDN_ERROR_NOT_INITIALIZED, VDN_ERROR_INVALID_PARAMETER
 * (handle or video_callbacks null) or VDN_ERROR_OUT_OF_MEMORY. */
VDN_EXPORT int32_t vdn_create(vdn_handle* handle, const vdn_video_callbacks* video_callbacks);

/* Closes the open file, stops the instance's threads and frees it.
 * Returns VDN_SUCCESS or VDN_ERROR_INVALID_HANDLE. */
VDN_EXPORT int32_t vdn_destroy(vdn_handle handle);

/* Registers the state and speed callbacks (all three fields non-null).
 * Returns VDN_SUCCESS, VDN_ERROR_INVALID_HANDLE or
 * VDN_ERROR_INVALID_PARAMETER. */
VDN_EXPORT int32_t vdn_set_state_changed_callbacks(vdn_handle handle,
                                                   const vdn_state_callbacks* state_callbacks);

/* Opens a recording (UTF-8 path; an open file is closed first). On success
 * the instance is paused at the beginning of the recording.
 * Returns VDN_SUCCESS, VDN_ERROR_INVALID_HANDLE, VDN_ERROR_INVALID_PARAMETER,
 * VDN_ERROR_OPEN_FILE, VDN_ERROR_OPERATION_FAILED (more than 256 channels)
 * or VDN_ERROR_OPEN_VIDEO. A sound device that fails to open does not fail
 * the call: the recording then plays silently. */
VDN_EXPORT int32_t vdn_open(vdn_handle handle, const char* file);

/* Why the last vdn_open of this handle failed, where the engine can tell:
 * a VDN_REFUSAL_* value (VDN_REFUSAL_NONE when it did not fail or the cause
 * is not one of them: a missing file, not a recording at all). *codec
 * receives the name of the codec the reason names ("FLAC", "Opus"), or "";
 * valid until the next vdn_open or vdn_destroy. A control function.
 * Returns the reason, VDN_ERROR_INVALID_HANDLE or
 * VDN_ERROR_INVALID_PARAMETER (codec null). */
VDN_EXPORT int32_t vdn_open_refusal(vdn_handle handle, const char** codec);

/* Closes the open file. Returns VDN_SUCCESS, VDN_ERROR_INVALID_HANDLE or
 * VDN_ERROR_INVALID_STATE (no file open). */
VDN_EXPORT int32_t vdn_close(vdn_handle handle);

/* Starts or resumes playback; after the end of the recording playback
 * starts from the beginning. Does nothing while playing.
 * Returns VDN_SUCCESS, VDN_ERROR_INVALID_HANDLE or VDN_ERROR_INVALID_STATE. */
VDN_EXPORT int32_t vdn_play(vdn_handle handle);

/* Pauses playback; does nothing unless playing.
 * Returns VDN_SUCCESS, VDN_ERROR_INVALID_HANDLE or VDN_ERROR_INVALID_STATE. */
VDN_EXPORT int32_t vdn_pause(vdn_handle handle);

/* Stops playback and rewinds to the beginning; the state callback reports
 * stopped and then paused.
 * Returns VDN_SUCCESS, VDN_ERROR_INVALID_HANDLE or VDN_ERROR_INVALID_STATE. */
VDN_EXPORT int32_t vdn_stop(vdn_handle handle);

/* Seeks to position (milliseconds on the recording's time line) and plays.
 * A seek that fails is logged and behaves as vdn_stop; it is not reported
 * in the result.
 * Returns VDN_SUCCESS, VDN_ERROR_INVALID_HANDLE or VDN_ERROR_INVALID_STATE. */
VDN_EXPORT int32_t vdn_seek(vdn_handle handle, uint64_t position);

/* Seeks to position (milliseconds on the recording's time line) and keeps
 * the state: a paused recording stays paused there, silent, and plays from
 * there on the next vdn_play; a playing one plays on from there. A seek that
 * fails is logged and behaves as vdn_stop.
 * Returns VDN_SUCCESS, VDN_ERROR_INVALID_HANDLE or VDN_ERROR_INVALID_STATE. */
VDN_EXPORT int32_t vdn_seek_keep_state(vdn_handle handle, uint64_t position);

/* Sets the playback speed (VDN_SPEED_*); needs no open file.
 * Returns VDN_SUCCESS or VDN_ERROR_INVALID_HANDLE. */
VDN_EXPORT int32_t vdn_set_speed(vdn_handle handle, int32_t speed);

/* The current speed (VDN_SPEED_*) or VDN_ERROR_INVALID_HANDLE. */
VDN_EXPORT int32_t vdn_speed(vdn_handle handle);

/* The current state (VDN_STATE_*) or VDN_ERROR_INVALID_HANDLE. */
VDN_EXPORT int32_t vdn_state(vdn_handle handle);

/* The beginning of the recording in milliseconds, or
 * VDN_ERROR_INVALID_HANDLE, or VDN_ERROR_INVALID_STATE (no file open, or
 * the beginning is unknown). */
VDN_EXPORT int64_t vdn_stream_beginning(vdn_handle handle);

/* The end of the recording in milliseconds on the same time line as the
 * beginning and the position (the length when the beginning is 0), or
 * VDN_ERROR_INVALID_HANDLE, or VDN_ERROR_INVALID_STATE. */
VDN_EXPORT int64_t vdn_stream_duration(vdn_handle handle);

/* The playback position in milliseconds on the recording's time line, or
 * VDN_ERROR_INVALID_HANDLE, or VDN_ERROR_INVALID_STATE (no file open). */
VDN_EXPORT int64_t vdn_stream_position(vdn_handle handle);

/* The number of audio channels of the open file (0 without audio), or
 * VDN_ERROR_INVALID_HANDLE, or VDN_ERROR_INVALID_STATE. */
VDN_EXPORT int32_t vdn_audio_channel_count(vdn_handle handle);

/* *code receives the channel's code ("microphone" when the recording names
 * none); valid while the file stays open.
 * Returns VDN_SUCCESS, VDN_ERROR_INVALID_HANDLE, VDN_ERROR_INVALID_PARAMETER,
 * VDN_ERROR_INVALID_STATE or VDN_ERROR_INVALID_AUDIO_CHANNEL. */
VDN_EXPORT int32_t vdn_audio_channel_code(vdn_handle handle, uint32_t channel, const char** code);

/* *name receives the channel's display name ("Microphone" when the
 * recording names none); valid while the file stays open. Results as
 * vdn_audio_channel_code. */
VDN_EXPORT int32_t vdn_audio_channel_name(vdn_handle handle, uint32_t channel, const char** name);

/* *volume receives the channel's volume. Results as vdn_audio_channel_code. */
VDN_EXPORT int32_t vdn_audio_channel_volume(vdn_handle handle, uint32_t channel, float* volume);

/* 1 when the channel is muted, 0 when not, or VDN_ERROR_INVALID_HANDLE,
 * VDN_ERROR_INVALID_STATE or VDN_ERROR_INVALID_AUDIO_CHANNEL. */
VDN_EXPORT int32_t vdn_audio_channel_is_muted(vdn_handle handle, uint32_t channel);

/* Sets the channel's volume, clamped to 0.0..1.0.
 * Returns VDN_SUCCESS, VDN_ERROR_INVALID_HANDLE, VDN_ERROR_INVALID_STATE or
 * VDN_ERROR_INVALID_AUDIO_CHANNEL. */
VDN_EXPORT int32_t vdn_audio_set_channel_volume(vdn_handle handle, uint32_t channel, float volume);

/* Mutes the channel when muted is non-zero, unmutes it otherwise. Results as
 * vdn_audio_set_channel_volume. */
VDN_EXPORT int32_t vdn_audio_set_channel_muted(vdn_handle handle, uint32_t channel, int32_t muted);

/* *volume receives the master volume; needs no open file.
 * Returns VDN_SUCCESS, VDN_ERROR_INVALID_HANDLE or
 * VDN_ERROR_INVALID_PARAMETER. */
VDN_EXPORT int32_t vdn_audio_master_volume(vdn_handle handle, float* volume);

/* Sets the master volume, clamped to 0.0..1.0; it survives close and open.
 * Returns VDN_SUCCESS or VDN_ERROR_INVALID_HANDLE. */
VDN_EXPORT int32_t vdn_audio_set_master_volume(vdn_handle handle, float volume);

#ifdef __cplusplus
}
#endif

#endif
