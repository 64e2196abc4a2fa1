/*
 * Reads what the command-line tool and ffmpeg write back into memory for the tests: raw bytes,
 * float samples, the WAV layout that render writes, YUV4MPEG2 and raw I420 picture streams,
 * directory listings and a scratch directory for each test. Each reader loads the whole file
 * through readFile and slices the bytes. Bad input is reported with googletest's ADD_FAILURE or
 * EXPECT, and the reader returns an empty or partial result instead of stopping. Pictures hold
 * planar 4:2:0 data whose chroma planes are half the size, rounded up.
 */
#include "MediaFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<float> readFloats(const std::string& path) {
    const std::string bytes = readFile(path);
    // Trailing bytes too few to make a whole float are dropped.
    std::vector<float> samples(bytes.size() / sizeof(float));
    if (!samples.empty()) {
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    }
    return samples;
}

namespace {

uint32_t le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // Reads the byte at at+3 first so it ends up highest: bytes 44 AC 00 00 give 0xAC44, 44100.
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

} // namespace

std::vector<float> readWav(const std::string& path, uint32_t& rate) {
    const std::string bytes = readFile(path);
    // The fixed layout: RIFF, WAVEfmt at byte 8, the rate at 24, a fact chunk at 38 with its
    // sample count at 46, and data at 50 with its byte size at 54.
    constexpr size_t kHeader = 58;
    if (bytes.size() < kHeader || bytes.compare(0, 4, "RIFF") != 0 ||
        bytes.compare(8, 8, "WAVEfmt ") != 0 || bytes.compare(38, 4, "fact") != 0 ||
        bytes.compare(50, 4, "data") != 0) {
        ADD_FAILURE() << path << " is not the WAV file render writes";
        return {};
    }
    rate = le32(bytes, 24);
    // Counts floats, so the fact and data sizes must agree with the file's real length.
    const size_t frames = (bytes.size() - kHeader) / sizeof(float);
    EXPECT_EQ(le32(bytes, 46), frames) << "fact chunk of " << path;
    EXPECT_EQ(le32(bytes, 54), frames * sizeof(float)) << "data chunk of " << path;
    std::vector<float> samples(frames);
    if (frames != 0) {
        std::memcpy(samples.data(), bytes.data() + kHeader, frames * sizeof(float));
    }
    return samples;
}

std::vector<Picture> readY4m(const std::string& path) {
    const std::string bytes = readFile(path);
    const size_t lineEnd = bytes.find('\n');
    if (bytes.compare(0, 10, "YUV4MPEG2 ") != 0 || lineEnd == std::string::npos) {
        ADD_FAILURE() << path << " is not a YUV4MPEG2 file";
        return {};
    }
    uint32_t width = 0;
    uint32_t height = 0;
    std::istringstream header(bytes.substr(10, lineEnd - 10));
    std::string field;
    // Only the W and H tokens matter; any other header token is skipped.
    while (header >> field) {
        if (field[0] == 'W') {
            width = static_cast<uint32_t>(std::atoi(field.c_str() + 1));
        } else if (field[0] == 'H') {
            height = static_cast<uint32_t>(std::atoi(field.c_str() + 1));
        }
    }
    // A 161x121 picture takes 19481 luma bytes plus 2*81*61 chroma bytes, 29363 in all.
    const size_t pictureSize = width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2);
    std::vector<Picture> pictures;
    size_t at = lineEnd + 1;
    while (at < bytes.size()) {
        // Each picture must start with exactly "FRAME\n", with no frame parameters. At the first
        // bad one the reader stops and keeps the pictures before it.
        if (bytes.compare(at, 6, "FRAME\n") != 0 || at + 6 + pictureSize > bytes.size()) {
            ADD_FAILURE() << path << ": broken picture at byte " << at;
            break;
        }
        at += 6;
        Picture picture{width, height, {}};
        picture.data.assign(bytes.begin() + static_cast<ptrdiff_t>(at),
                            bytes.begin() + static_cast<ptrdiff_t>(at + pictureSize));
        pictures.push_back(std::move(picture));
        at += pictureSize;
    }
    return pictures;
}

std::vector<Picture> readI420(const std::string& path, uint32_t width, uint32_t height) {
    const std::string bytes = readFile(path);
    const size_t pictureSize = width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2);
    std::vector<Picture> pictures;
    // A trailing partial picture is dropped without any failure.
    for (size_t at = 0; at + pictureSize <= bytes.size(); at += pictureSize) {
        Picture picture{width, height, {}};
        picture.data.assign(bytes.begin() + static_cast<ptrdiff_t>(at),
                            bytes.begin() + static_cast<ptrdiff_t>(at + pictureSize));
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

std::vector<std::string> directoryEntries(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    // A directory that cannot be opened gives an empty list.
    if (dir == nullptr) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

std::string freshDirectory() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
        // Parameterized test names contain '/', which would otherwise make nested directories.
        c = c == '/' ? '-' : c;
    }
    const std::string directory = std::string(VERADIN_CLI_TEST_DIR) + "/" + name;
    // Removing and then recreating the directory leaves it empty for each run. The shell's exit
    // status is not checked.
    std::system(("rm -rf '" + directory + "' && mkdir -p '" + directory + "'").c_str());
    return directory;
}
