#pragma once

#include <cstddef>

namespace Veradin {

// UTF-8 to UTF-16 for file names. Malformed sequences (bad lead byte,
// missing continuation bytes, overlong forms, surrogates, values above
// U+10FFFF) and the noncharacters U+FDD0..U+FDEF and U+xxFFFE/U+xxFFFF become
// U+FFFD, one per sequence; code points above U+FFFF become surrogate pairs.

// UTF-16 units needed for the NUL-terminated `utf8`, its terminator included.
size_t utf8ToUtf16Length(const char* utf8);

// Converts until the output space ends (a pair is never split) and always
// terminates the output when capacity is not 0. Returns the units written
// before the terminator.
size_t utf8ToUtf16(const char* utf8, char16_t* out, size_t capacity);

} // namespace Veradin
