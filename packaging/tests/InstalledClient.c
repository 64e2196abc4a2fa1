/* Someone else's program, built against the installed engine alone: its
 * header, pkg-config's flags and its library. Plays RECORDING to its end with
 * the engine's log kept off standard error, and prints the interface version
 * and what it read: "interface 3, 13 channels, 2000 ms, played". */
#define _POSIX_C_SOURCE 200809L /* nanosleep */

#include <stdatomic.h>
#include <stdio.h>
#include <time.h>

#include <veradin_player.h>

static atomic_int ended;

static int32_t accept_picture(uint32_t width, uint32_t height, void* data) {
    (void)width;
    (void)height;
    (void)data;
    return 0;
}
static void ignore(void* data) {
    (void)data;
}
static void ignore_picture(const vdn_video_frame* frame, void* data) {
    (void)frame;
    (void)data;
}
/* Stopped while playing: the end of the recording. */
static void on_state(int32_t state, void* data) {
    (void)data;
    if (state == VDN_STATE_STOPPED) {
        atomic_store(&ended, 1);
    }
}
static void on_speed(int32_t speed, void* data) {
    (void)speed;
    (void)data;
}

static int fail(const char* what, int32_t code) {
    fprintf(stderr, "%s: %s\n", what, vdn_get_code_string(code));
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: installed-client RECORDING\n", stderr);
        return 2;
    }
    vdn_video_callbacks video = {accept_picture, ignore, ignore_picture, ignore, NULL};
    vdn_state_callbacks states = {on_state, on_speed, &video};
    vdn_handle player = NULL;
    int32_t result = vdn_set_console_log(0);
    if (result != VDN_SUCCESS || (result = vdn_initialize(NULL)) != VDN_SUCCESS) {
        return fail("initialise", result);
    }
    if ((result = vdn_create(&player, &video)) != VDN_SUCCESS) {
        return fail("create", result);
    }
    vdn_set_state_changed_callbacks(player, &states);
    if ((result = vdn_open(player, argv[1])) != VDN_SUCCESS) {
        return fail("open", result);
    }
    const int32_t channels = vdn_audio_channel_count(player);
    const int64_t duration = vdn_stream_duration(player) - vdn_stream_beginning(player);
    vdn_play(player);
    /* Bounded: the recording lasts seconds and the test's device is unpaced. */
    const struct timespec tick = {0, 10 * 1000 * 1000};
    for (int waited = 0; !atomic_load(&ended) && waited < 6000; ++waited) {
        nanosleep(&tick, NULL);
    }
    printf("interface %d, %d channels, %lld ms, %s\n", vdn_api_version(), channels,
           (long long)duration, atomic_load(&ended) ? "played" : "still playing");
    vdn_destroy(player);
    vdn_shutdown();
    return 0;
}
