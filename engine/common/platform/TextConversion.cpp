/*
 * Decodes UTF-8 one sequence at a time into code points, turning each malformed sequence or
 * noncharacter into one U+FFFD, then counts or writes the UTF-16 units for them. The length
 * function and the converter share this decoder, so a buffer of utf8ToUtf16Length units always
 * holds the whole conversion and its terminator.
 */
#include "platform/TextConversion.h"

#include <cstdint>

namespace Veradin {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The mask catches the last two code points of every plane; for example, 0x1FFFF & 0xFFFE gives
// 0xFFFE.
bool isNoncharacter(char32_t c) {
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// Decodes one sequence at `in` (not at its terminator) and advances past it.
char32_t decodeOne(const unsigned char*& in) {
    const unsigned char lead = *in++;
    if (lead < 0x80) {
        return lead;
    }
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // Leads 0xC0 and 0xC1 pass here but only give overlong values, and leads 0xF5..0xF7 give
    // values above 0x10FFFF; both are replaced below.
    if (lead >= 0xC0 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        // A stray continuation byte (0x80..0xBF) or a lead of 0xF8..0xFF consumes only itself, so
        // F8 88 80 80 80 yields five replacements.
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        // A missing continuation ends the sequence before the offending byte,
        // which starts the next one (the terminator stops the scan).
        if (!isContinuation(*in)) {
            return kReplacement;
        }
        // Each continuation adds 6 bits. For E2 82 AC, the value goes 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (*in++ & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ||
        isNoncharacter(value)) {
        return kReplacement;
    }
    return value;
}

size_t unitsOf(char32_t c) {
    return c > 0xFFFF ? 2 : 1;
}

} // namespace

// A null input counts as an empty string and needs only the terminator.
size_t utf8ToUtf16Length(const char* utf8) {
    if (utf8 == nullptr) {
        return 1;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(utf8);
    size_t units = 1;
    while (*in != 0) {
        units += unitsOf(decodeOne(in));
    }
    return units;
}

size_t utf8ToUtf16(const char* utf8, char16_t* out, size_t capacity) {
    // With no room even for the terminator, nothing is written, not even a NUL.
    if (capacity == 0) {
        return 0;
    }
    size_t written = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(utf8 != nullptr ? utf8 : "");
    while (*in != 0) {
        const char32_t c = decodeOne(in);
        // The capacity - 1 keeps the last slot for the terminator, and a pair that does not fit
        // stops the loop instead of writing half of it.
        if (written + unitsOf(c) > capacity - 1) {
            break;
        }
        if (c > 0xFFFF) {
            // For U+1F3A4, v is 0xF3A4, which gives 0xD83C from v >> 10 = 0x3C and 0xDFA4 from v &
            // 0x3FF = 0x3A4.
            const char32_t v = c - 0x10000;
            out[written++] = static_cast<char16_t>(0xD800 + (v >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out[written++] = static_cast<char16_t>(c);
        }
    }
    out[written] = 0;
    return written;
}

} // namespace Veradin
