/*
 * Interposes the engine's two volume setters: each stores its handle in g_lastHandle and calls the
 * next definition of the same symbol, looked up through dlsym(RTLD_NEXT).
 */
#include "EngineVolumeProbe.h"

#include <dlfcn.h>

#include <veradin_player.h>

namespace {

// Null until the first volume change; read back by lastHandle().
void* g_lastHandle = nullptr;

template <typename Function> Function engineFunction(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

void* EngineVolumeProbe::lastHandle() {
    return g_lastHandle;
}

extern "C" int32_t vdn_audio_set_channel_volume(vdn_handle handle, uint32_t channel, float volume) {
    using Function = int32_t (*)(vdn_handle, uint32_t, float);
    // A static local, so the lookup runs on the first call only.
    static const Function forward = engineFunction<Function>("vdn_audio_set_channel_volume");
    g_lastHandle = handle;
    return forward(handle, channel, volume);
}

extern "C" int32_t vdn_audio_set_master_volume(vdn_handle handle, float volume) {
    using Function = int32_t (*)(vdn_handle, float);
    static const Function forward = engineFunction<Function>("vdn_audio_set_master_volume");
    g_lastHandle = handle;
    return forward(handle, volume);
}
