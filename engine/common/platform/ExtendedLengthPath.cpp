/*
 * Classifies a UTF-8 path as UNC, drive-absolute or relative, then measures the result. Only when
 * the result fits does it write the prefix, then the current directory for relative paths, then
 * the converted path, turning forward slashes into backslashes.
 */
#include "platform/ExtendedLengthPath.h"

#include <cstring>

#include "platform/TextConversion.h"

namespace Veradin {

namespace {

bool isUnc(const char* path, size_t length) {
    // A UNC path needs exactly two leading backslashes and, later, a backslash not followed by
    // another. Reading path[i + 1] at the last index reaches the terminator.
    if (length <= 2 || path[0] != '\\' || path[1] != '\\' || path[2] == '\\') {
        return false;
    }
    for (size_t i = 3; i < length; ++i) {
        if (path[i] == '\\' && path[i + 1] != '\\') {
            return true;
        }
    }
    return false;
}

bool isDriveAbsolute(const char* path, size_t length) {
    const char c = path[0];
    // Only a drive letter followed by a colon is checked, so "C:foo" also counts as
    // drive-absolute.
    return length >= 2 && path[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

size_t append(char16_t* out, size_t at, const char16_t* text) {
    while (*text != 0) {
        out[at++] = *text++;
    }
    return at;
}

size_t lengthOf(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

} // namespace

bool buildExtendedLengthPath(const char* path, const char16_t* currentDirectory, char16_t* out) {
    if (path == nullptr || out == nullptr) {
        return false;
    }
    const size_t length = std::strlen(path);
    const bool unc = isUnc(path, length);
    const bool relative = !unc && !isDriveAbsolute(path, length);
    const char16_t* prefix = unc ? u"\\\\?\\UNC\\" : u"\\\\?\\";
    // For UNC the two leading backslashes are dropped because the prefix already ends in UNC and a
    // backslash: \\server\share becomes \\?\UNC\server\share.
    const char* rest = unc ? path + 2 : path;

    size_t total = lengthOf(prefix) + utf8ToUtf16Length(rest);
    if (relative) {
        if (currentDirectory == nullptr) {
            return false;
        }
        // The extra unit is the backslash placed between the directory and the path.
        total += lengthOf(currentDirectory) + 1;
    }
    // Sizes are checked before anything is written, so out is left untouched when the result is
    // too long.
    if (total > kExtendedLengthPathCapacity) {
        return false;
    }

    size_t at = append(out, 0, prefix);
    if (relative) {
        at = append(out, at, currentDirectory);
        out[at++] = u'\\';
    }
    const size_t converted = utf8ToUtf16(rest, out + at, kExtendedLengthPathCapacity - at);
    // Only the converted units are scanned, so separators inside the current directory stay as
    // given.
    for (size_t i = at; i < at + converted; ++i) {
        if (out[i] == u'/') {
            out[i] = u'\\';
        }
    }
    return true;
}

} // namespace Veradin
