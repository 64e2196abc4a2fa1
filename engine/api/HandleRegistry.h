#pragma once

namespace Veradin {

struct PlayerHandle;

// The handles that vdn_create made and vdn_destroy has not released, so
// that a destroyed or foreign handle is refused without reading its memory.
//
// Any thread may call every operation; the registry's lock is a leaf,
// held only inside these calls. A handle is never destroyed while another
// thread uses it (the exported functions' contract), so one found here
// stays valid for the call that found it.
class HandleRegistry {
public:
    static void add(PlayerHandle* handle);
    static void remove(PlayerHandle* handle);
    // The live handle at `address`, or null.
    static PlayerHandle* find(const void* address);
};

} // namespace Veradin
