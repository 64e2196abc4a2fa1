#pragma once

// The engine handle of the latest volume change made through the engine's
// volume functions, so tests can read back what the engine holds. The test
// program defines vdn_audio_set_channel_volume and vdn_audio_set_master_volume
// itself; they note the handle and forward to the engine library's own.
// Used on the user-interface thread only.
namespace EngineVolumeProbe {

void* lastHandle();

} // namespace EngineVolumeProbe
