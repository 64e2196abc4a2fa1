/* A plain C client of the engine: init, create, the closed-state answers,
 * destroy and shutdown. Exits non-zero on the first wrong answer. */
#include <stdio.h>
#include <string.h>

#include "veradin_player.h"

static int failures = 0;

/* Prints the file, line and condition text and counts the failure without stopping, so one run
   reports every wrong answer. */
#define EXPECT(condition)                                                                          \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            fprintf(stderr, "%s:%d: expected %s\n", __FILE__, __LINE__, #condition);               \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

static int32_t accept_picture(uint32_t width, uint32_t height, void* data) {
    (void)width;
    (void)height;
    (void)data;
    return 0;
}
static void on_close(void* data) {
    (void)data;
}
static void on_frame(const vdn_video_frame* frame, void* data) {
    (void)frame;
    (void)data;
}
static void on_clear(void* data) {
    (void)data;
}

static int speeds_seen = 0;
static void on_state(int32_t state, void* data) {
    (void)state;
    (void)data;
}
static void on_speed(int32_t speed, void* data) {
    (void)speed;
    /* data is the address of speeds_seen, given in the state callbacks below; each speed change
       adds one. */
    ++*(int*)data;
}

int main(void) {
    /* The initialisers follow the field order open, close, frame, clear, data for video, and
       state, speed, data for the state callbacks. */
    vdn_video_callbacks video = {accept_picture, on_close, on_frame, on_clear, NULL};
    /* data must not be null, or vdn_set_state_changed_callbacks refuses the structure. */
    vdn_state_callbacks states = {on_state, on_speed, &speeds_seen};
    vdn_handle handle = NULL;
    const char* text = NULL;
    float volume = 0.0f;

    EXPECT(vdn_api_version() == 4);
    /* Before vdn_initialize, create must be refused. */
    EXPECT(vdn_create(&handle, &video) == VDN_ERROR_NOT_INITIALIZED);
    EXPECT(vdn_initialize(NULL) == VDN_SUCCESS);
    EXPECT(vdn_create(&handle, &video) == VDN_SUCCESS);
    EXPECT(handle != NULL);
    EXPECT(vdn_set_state_changed_callbacks(handle, &states) == VDN_SUCCESS);

    EXPECT(vdn_state(handle) == VDN_STATE_CLOSED);
    EXPECT(vdn_speed(handle) == VDN_SPEED_NORMAL);
    /* A fresh handle is closed, so each playback call and each position or channel query must give
       VDN_ERROR_INVALID_STATE. */
    EXPECT(vdn_play(handle) == VDN_ERROR_INVALID_STATE);
    EXPECT(vdn_pause(handle) == VDN_ERROR_INVALID_STATE);
    EXPECT(vdn_stop(handle) == VDN_ERROR_INVALID_STATE);
    EXPECT(vdn_close(handle) == VDN_ERROR_INVALID_STATE);
    EXPECT(vdn_seek(handle, 1000) == VDN_ERROR_INVALID_STATE);
    EXPECT(vdn_stream_position(handle) == VDN_ERROR_INVALID_STATE);
    EXPECT(vdn_stream_beginning(handle) == VDN_ERROR_INVALID_STATE);
    EXPECT(vdn_stream_duration(handle) == VDN_ERROR_INVALID_STATE);
    EXPECT(vdn_audio_channel_count(handle) == VDN_ERROR_INVALID_STATE);
    EXPECT(vdn_audio_channel_code(handle, 0, &text) == VDN_ERROR_INVALID_STATE);
    /* The null output is checked before the state, so this gives VDN_ERROR_INVALID_PARAMETER even
       on a closed handle. */
    EXPECT(vdn_audio_channel_code(handle, 0, NULL) == VDN_ERROR_INVALID_PARAMETER);
    EXPECT(vdn_audio_channel_is_muted(handle, 0) == VDN_ERROR_INVALID_STATE);
    /* A missing file fails with VDN_ERROR_OPEN_FILE and leaves the handle closed. */
    EXPECT(vdn_open(handle, "/nonexistent/recording.ogg") == VDN_ERROR_OPEN_FILE);
    EXPECT(vdn_state(handle) == VDN_STATE_CLOSED);

    /* Speed and master volume work with no file open; the speed change must reach on_speed exactly
       once. */
    EXPECT(vdn_set_speed(handle, VDN_SPEED_DOUBLED) == VDN_SUCCESS);
    EXPECT(vdn_speed(handle) == VDN_SPEED_DOUBLED);
    EXPECT(speeds_seen == 1);
    EXPECT(vdn_audio_set_master_volume(handle, 0.5f) == VDN_SUCCESS);
    EXPECT(vdn_audio_master_volume(handle, &volume) == VDN_SUCCESS);
    EXPECT(volume == 0.5f);
    EXPECT(strcmp(vdn_get_code_string(VDN_ERROR_OPEN_VIDEO), "VDN_ERROR_OPEN_VIDEO") == 0);

    EXPECT(vdn_destroy(handle) == VDN_SUCCESS);
    EXPECT(vdn_shutdown() == VDN_SUCCESS);
    /* Once the count has reached zero, a second shutdown is refused. */
    EXPECT(vdn_shutdown() == VDN_ERROR_NOT_INITIALIZED);

    /* Exits non-zero when any EXPECT failed. */
    return failures == 0 ? 0 : 1;
}
