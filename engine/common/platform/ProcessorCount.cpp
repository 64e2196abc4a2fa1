/*
 * Asks the system for online processors and falls back to 1 when the query fails or reports none.
 */
#include "platform/ProcessorCount.h"

#include <unistd.h>

namespace Veradin {

uint32_t processorCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<uint32_t>(count) : 1u;
}

} // namespace Veradin
