#pragma once

#include <cstddef>

namespace Veradin {

// The longest path, in UTF-16 units with its terminator, that Windows opens
// in its extended-length form.
constexpr size_t kExtendedLengthPathCapacity = 32768;

// Builds the Windows extended-length form of a UTF-8 path: UNC paths
// (\\server\share...) become \\?\UNC\server\share..., drive paths \\?\C:...,
// relative paths \\?\<currentDirectory>\<path>. Every "/" of the path becomes
// "\"; nothing else is normalised. `out` holds kExtendedLengthPathCapacity
// units. False for a null path or a result longer than the capacity.
bool buildExtendedLengthPath(const char* path, const char16_t* currentDirectory, char16_t* out);

} // namespace Veradin
