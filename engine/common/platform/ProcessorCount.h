#pragma once

#include <cstdint>

namespace Veradin {

// Logical processors the system reports (at least 1).
uint32_t processorCount();

} // namespace Veradin
