/*
 * Checks the exported C interface without playing anything: code names and interface version,
 * counted initialisation and its log file, console logging, refusal of null, foreign and destroyed
 * handles, parameter checks with their log messages, a handle's answers with no file, speed and
 * master volume, and thread names. ApiTest initialises with a per-process log, creates one handle
 * with no-op video callbacks and registers state and speed callbacks that append to a Recorded;
 * TearDown destroys and shuts down in reverse order. Tests read the log back through logLines,
 * which requires the separator a first initialisation writes and returns the lines after it.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "veradin_player.h"

namespace {

// Accepts every picture size by returning 0.
int32_t acceptPicture(uint32_t, uint32_t, void*) {
    return 0;
}
void ignore(void*) {}
void ignoreFrame(const vdn_video_frame*, void*) {}

// Shared by every handle here; the data pointer is null since none of these callbacks use it.
const vdn_video_callbacks kVideo = {acceptPicture, ignore, ignoreFrame, ignore, nullptr};

// Keeps raw values in arrival order, duplicates included, so tests compare whole sequences.
struct Recorded {
    std::vector<int32_t> states;
    std::vector<int32_t> speeds;
};

void recordState(int32_t state, void* data) {
    static_cast<Recorded*>(data)->states.push_back(state);
}
void recordSpeed(int32_t speed, void* data) {
    static_cast<Recorded*>(data)->speeds.push_back(speed);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives the same path on every call within one process, so the fixture and the lifetime tests
// reuse one file and remove it when done.
std::string logPath() {
    return testing::TempDir() + "veradin-api-" + std::to_string(getpid()) + ".log";
}

// A newline, 80 dashes and a newline: 82 characters at the top of a freshly started log.
const std::string kSeparator = "\n" + std::string(80, '-') + "\n";

// Every line of the log after the separator.
std::vector<std::string> logLines(const std::string& path) {
    std::string text = readFile(path);
    // EXPECT rather than ASSERT: a missing separator fails the test, yet the first 82 characters
    // are still erased and the lines returned.
    EXPECT_EQ(text.compare(0, kSeparator.size(), kSeparator), 0) << "log starts with the separator";
    text.erase(0, kSeparator.size());
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class ApiTest : public testing::Test {
protected:
    void SetUp() override {
        path = logPath();
        ASSERT_EQ(vdn_initialize(path.c_str()), VDN_SUCCESS);
        // Creating the handle logs the session line that the log format test expects first.
        ASSERT_EQ(vdn_create(&handle, &kVideo), VDN_SUCCESS);
        // The recorder's address is the callbacks' data, so both vectors fill as states and speeds
        // change.
        const vdn_state_callbacks callbacks = {recordState, recordSpeed, &recorded};
        ASSERT_EQ(vdn_set_state_changed_callbacks(handle, &callbacks), VDN_SUCCESS);
    }
    void TearDown() override {
        EXPECT_EQ(vdn_destroy(handle), VDN_SUCCESS);
        EXPECT_EQ(vdn_shutdown(), VDN_SUCCESS);
        std::remove(path.c_str());
    }
    std::string path;
    vdn_handle handle = nullptr;
    Recorded recorded;
};

} // namespace

TEST(ApiCodes, NamesOfEveryCode) {
    // Codes with the names vdn_get_code_string must return; −9, −13 and 1 have no name and must
    // yield "Unknown code".
    const std::pair<int32_t, const char*> codes[] = {
        {0, "VDN_SUCCESS"},
        {-1, "VDN_ERROR_INITIALIZATION_FAILED"},
        {-2, "VDN_ERROR_NOT_INITIALIZED"},
        {-3, "VDN_ERROR_OUT_OF_MEMORY"},
        {-4, "VDN_ERROR_INVALID_HANDLE"},
        {-5, "VDN_ERROR_INVALID_PARAMETER"},
        {-6, "VDN_ERROR_INVALID_STATE"},
        {-7, "VDN_ERROR_OPERATION_FAILED"},
        {-8, "VDN_ERROR_INVALID_AUDIO_CHANNEL"},
        {-9, "Unknown code"},
        {-10, "VDN_ERROR_OPEN_FILE"},
        {-11, "VDN_ERROR_OPEN_AUDIO"},
        {-12, "VDN_ERROR_OPEN_VIDEO"},
        {-13, "Unknown code"},
        {1, "Unknown code"},
    };
    for (const auto& [code, name] : codes) {
        EXPECT_STREQ(vdn_get_code_string(code), name) << code;
    }
    EXPECT_EQ(vdn_api_version(), 4);
}

TEST(ApiLifetime, InitializationIsCountedAndTheLogFileTruncatedOnReinitialization) {
    const std::string path = logPath();
    vdn_handle handle = nullptr;
    // Before any initialisation, both create and shutdown are refused.
    EXPECT_EQ(vdn_create(&handle, &kVideo), VDN_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(vdn_shutdown(), VDN_ERROR_NOT_INITIALIZED);

    ASSERT_EQ(vdn_initialize(path.c_str()), VDN_SUCCESS);
    // A second initialisation only raises the count; the log keeps going to the first path, which
    // is read below.
    ASSERT_EQ(vdn_initialize("/ignored/second/path.log"), VDN_SUCCESS);
    EXPECT_EQ(vdn_shutdown(), VDN_SUCCESS);
    // Still initialised: one count remains.
    ASSERT_EQ(vdn_create(&handle, &kVideo), VDN_SUCCESS);
    EXPECT_EQ(vdn_destroy(handle), VDN_SUCCESS);
    EXPECT_EQ(vdn_shutdown(), VDN_SUCCESS);
    // The count is back at zero, so a further shutdown is refused.
    EXPECT_EQ(vdn_shutdown(), VDN_ERROR_NOT_INITIALIZED);
    const std::string first = readFile(path);
    EXPECT_NE(first.find("[Player session] | Initialized player session."), std::string::npos);

    // A new first initialisation truncates the file and writes the separator again.
    ASSERT_EQ(vdn_initialize(path.c_str()), VDN_SUCCESS);
    EXPECT_EQ(vdn_shutdown(), VDN_SUCCESS);
    // A fresh initialisation and immediate shutdown leave exactly the separator: the earlier lines
    // are gone and nothing else is written.
    EXPECT_EQ(readFile(path), kSeparator);
    std::remove(path.c_str());

    // A log file in a missing directory is not an error.
    EXPECT_EQ(vdn_initialize("/nonexistent-directory/engine.log"), VDN_SUCCESS);
    EXPECT_EQ(vdn_shutdown(), VDN_SUCCESS);
}

TEST(ApiLifetime, StandardErrorLogIsChosenBeforeInitialization) {
    const std::string path = logPath();
    testing::internal::CaptureStderr();
    // Console logging is set before initialisation; afterwards a change is refused with
    // VDN_ERROR_INVALID_STATE.
    ASSERT_EQ(vdn_set_console_log(0), VDN_SUCCESS);
    ASSERT_EQ(vdn_initialize(path.c_str()), VDN_SUCCESS);
    EXPECT_EQ(vdn_set_console_log(1), VDN_ERROR_INVALID_STATE);
    // A null handle produces one error message: absent from stderr, present in the log file.
    EXPECT_EQ(vdn_play(nullptr), VDN_ERROR_INVALID_HANDLE);
    EXPECT_EQ(vdn_shutdown(), VDN_SUCCESS);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(readFile(path).find("Provided invalid handle!"), std::string::npos);
    std::remove(path.c_str());

    // Back on, also for the next initialisation.
    testing::internal::CaptureStderr();
    ASSERT_EQ(vdn_set_console_log(1), VDN_SUCCESS);
    // With console logging back on and no log path, the same message appears on stderr.
    ASSERT_EQ(vdn_initialize(nullptr), VDN_SUCCESS);
    EXPECT_EQ(vdn_play(nullptr), VDN_ERROR_INVALID_HANDLE);
    EXPECT_EQ(vdn_shutdown(), VDN_SUCCESS);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Provided invalid handle!"),
              std::string::npos);
}

TEST_F(ApiTest, LogLinesAreWrittenByteForByte) {
    // Puts one error line at the end of the log.
    EXPECT_EQ(vdn_play(nullptr), VDN_ERROR_INVALID_HANDLE);
    const std::vector<std::string> lines = logLines(path);
    ASSERT_FALSE(lines.empty());
    // Date with month 01 to 12, time with comma-separated milliseconds, the level padded to seven
    // characters in brackets, source path and line in parentheses, the component in brackets, then
    // the message after "| ".
    const std::regex line(
        R"(\d{4}-(0[1-9]|1[0-2])-\d{2} [0-2]\d:[0-5]\d:[0-6]\d,\d{3} :: )"
        R"(\[ERROR  \] :: engine/api/PlayerAPI\.cpp\(\d+\): \[Veradin Player\] \| )"
        R"(Provided invalid handle!)");
    EXPECT_TRUE(std::regex_match(lines.back(), line)) << lines.back();
    // The first line after the separator is the session message from the create in SetUp.
    const std::regex info(R"(.* :: \[INFO   \] :: engine/player/PlayerSession\.cpp\(\d+\): )"
                          R"(\[Player session\] \| Initialized player session\.)");
    EXPECT_TRUE(std::regex_match(lines.front(), info)) << lines.front();
}

TEST_F(ApiTest, EveryHandleFunctionRefusesAForeignHandle) {
    // Four bytes that are not "VDN ".
    alignas(8) char fake[64] = "VDX ";
    vdn_handle bad = fake;
    const char* text = nullptr;
    float volume = 0;
    const vdn_state_callbacks callbacks = {recordState, recordSpeed, &recorded};
    // int64_t holds both the int32_t codes and the int64_t positions; every entry takes only the
    // handle under test.
    const std::vector<std::function<int64_t(vdn_handle)>> calls = {
        [](vdn_handle h) { return vdn_destroy(h); },
        [&](vdn_handle h) { return vdn_set_state_changed_callbacks(h, &callbacks); },
        [](vdn_handle h) { return vdn_open(h, "x.ogg"); },
        [](vdn_handle h) { return vdn_close(h); },
        [](vdn_handle h) { return vdn_play(h); },
        [](vdn_handle h) { return vdn_pause(h); },
        [](vdn_handle h) { return vdn_stop(h); },
        [](vdn_handle h) { return vdn_seek(h, 0); },
        [](vdn_handle h) { return vdn_seek_keep_state(h, 0); },
        [](vdn_handle h) { return vdn_set_speed(h, 1); },
        [](vdn_handle h) { return vdn_speed(h); },
        [](vdn_handle h) { return vdn_state(h); },
        [](vdn_handle h) { return vdn_stream_beginning(h); },
        [](vdn_handle h) { return vdn_stream_duration(h); },
        [](vdn_handle h) { return vdn_stream_position(h); },
        [](vdn_handle h) { return vdn_audio_channel_count(h); },
        [&](vdn_handle h) { return vdn_audio_channel_code(h, 0, &text); },
        [&](vdn_handle h) { return vdn_audio_channel_name(h, 0, &text); },
        [&](vdn_handle h) { return vdn_audio_channel_volume(h, 0, &volume); },
        [](vdn_handle h) { return vdn_audio_channel_is_muted(h, 0); },
        [](vdn_handle h) { return vdn_audio_set_channel_volume(h, 0, 1.0f); },
        [](vdn_handle h) { return vdn_audio_set_channel_muted(h, 0, 1); },
        [&](vdn_handle h) { return vdn_audio_master_volume(h, &volume); },
        [](vdn_handle h) { return vdn_audio_set_master_volume(h, 1.0f); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        // Each function is called with the foreign block and with null.
        EXPECT_EQ(calls[i](bad), VDN_ERROR_INVALID_HANDLE) << "call " << i;
        EXPECT_EQ(calls[i](nullptr), VDN_ERROR_INVALID_HANDLE) << "call " << i;
    }
    const std::vector<std::string> lines = logLines(path);
    int invalid = 0;
    for (const std::string& line : lines) {
        invalid += line.find("| Provided invalid handle!") != std::string::npos;
    }
    // 24 calls, each made twice, must leave exactly 48 invalid-handle messages.
    EXPECT_EQ(invalid, static_cast<int>(2 * calls.size()));
}

// A destroyed handle, and a foreign block that carries the tag, are refused
// without their memory being read (AddressSanitizer checks the first).
TEST_F(ApiTest, DestroyedAndForeignHandlesAreRefused) {
    // This local handle shadows the fixture's, which stays valid for TearDown.
    vdn_handle handle = nullptr;
    ASSERT_EQ(vdn_create(&handle, &kVideo), VDN_SUCCESS);
    ASSERT_EQ(vdn_destroy(handle), VDN_SUCCESS);
    EXPECT_EQ(vdn_state(handle), VDN_ERROR_INVALID_HANDLE);
    EXPECT_EQ(vdn_stream_position(handle), VDN_ERROR_INVALID_HANDLE);
    // A second destroy of the same handle is refused.
    EXPECT_EQ(vdn_destroy(handle), VDN_ERROR_INVALID_HANDLE);
    alignas(8) char tagged[64] = "VDN ";
    // A block carrying the tag that vdn_create never returned is still refused.
    EXPECT_EQ(vdn_play(tagged), VDN_ERROR_INVALID_HANDLE);
}

TEST_F(ApiTest, ParametersAreCheckedBeforeTheStateWithTheirMessages) {
    vdn_handle other = nullptr;
    EXPECT_EQ(vdn_create(nullptr, &kVideo), VDN_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(vdn_create(&other, nullptr), VDN_ERROR_INVALID_PARAMETER);
    // A failed create leaves the out-parameter unchanged.
    EXPECT_EQ(other, nullptr);

    // Every field of the state callbacks, the data pointer included, must be non-null.
    vdn_state_callbacks callbacks = {nullptr, recordSpeed, &recorded};
    EXPECT_EQ(vdn_set_state_changed_callbacks(handle, &callbacks), VDN_ERROR_INVALID_PARAMETER);
    callbacks = {recordState, nullptr, &recorded};
    EXPECT_EQ(vdn_set_state_changed_callbacks(handle, &callbacks), VDN_ERROR_INVALID_PARAMETER);
    callbacks = {recordState, recordSpeed, nullptr};
    EXPECT_EQ(vdn_set_state_changed_callbacks(handle, &callbacks), VDN_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(vdn_set_state_changed_callbacks(handle, nullptr), VDN_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(vdn_open(handle, nullptr), VDN_ERROR_INVALID_PARAMETER);
    // The handle is closed, yet these return VDN_ERROR_INVALID_PARAMETER, not
    // VDN_ERROR_INVALID_STATE: the parameter is checked first.
    EXPECT_EQ(vdn_audio_channel_code(handle, 0, nullptr), VDN_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(vdn_audio_channel_name(handle, 0, nullptr), VDN_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(vdn_audio_channel_volume(handle, 0, nullptr), VDN_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(vdn_audio_master_volume(handle, nullptr), VDN_ERROR_INVALID_PARAMETER);

    // Same order as the calls above; 'volume' appears twice, from the channel and the master
    // volume.
    const char* expected[] = {
        "Provided parameter 'handle' is null!",
        "Provided parameter 'video_callbacks' is null!",
        "Provided parameter 'state_callbacks.state' is null!",
        "Provided parameter 'state_callbacks.speed' is null!",
        "Provided parameter 'state_callbacks.data' is null!",
        "Provided parameter 'state_callbacks' is null!",
        "Provided parameter 'file' is null!",
        "Provided parameter 'code' is null!",
        "Provided parameter 'name' is null!",
        "Provided parameter 'volume' is null!",
        "Provided parameter 'volume' is null!",
    };
    std::vector<std::string> errors;
    for (const std::string& line : logLines(path)) {
        const size_t at = line.find("[ERROR  ]");
        if (at != std::string::npos) {
            // Keeps the message text after the first "| ".
            errors.push_back(line.substr(line.find("| ") + 2));
        }
    }
    // The exact count means no other error line may be logged during these calls.
    ASSERT_EQ(errors.size(), std::size(expected));
    for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i], expected[i]);
    }
}

TEST_F(ApiTest, ClosedStateAnswers) {
    const char* text = nullptr;
    float volume = -1;
    EXPECT_EQ(vdn_state(handle), VDN_STATE_CLOSED);
    EXPECT_EQ(vdn_speed(handle), VDN_SPEED_NORMAL);
    // Every control and stream query on a closed handle is refused, close included.
    EXPECT_EQ(vdn_play(handle), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_pause(handle), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_stop(handle), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_close(handle), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_seek(handle, 5000), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_seek_keep_state(handle, 5000), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_stream_beginning(handle), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_stream_duration(handle), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_stream_position(handle), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_audio_channel_count(handle), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_audio_channel_code(handle, 0, &text), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_audio_channel_name(handle, 0, &text), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_audio_channel_volume(handle, 0, &volume), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_audio_channel_is_muted(handle, 0), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_audio_set_channel_volume(handle, 0, 0.5f), VDN_ERROR_INVALID_STATE);
    EXPECT_EQ(vdn_audio_set_channel_muted(handle, 0, 1), VDN_ERROR_INVALID_STATE);
    // Refused calls leave their out-parameters unwritten.
    EXPECT_EQ(text, nullptr);

    EXPECT_EQ(vdn_open(handle, "/nonexistent/recording.ogg"), VDN_ERROR_OPEN_FILE);
    EXPECT_EQ(vdn_state(handle), VDN_STATE_CLOSED);
    // A failed open from closed reports no state change; the log holds the attempt and a warning
    // rather than an error.
    EXPECT_TRUE(recorded.states.empty());
    const std::string log = readFile(path);
    EXPECT_NE(log.find("[Player session] | Trying to open file '/nonexistent/recording.ogg'..."),
              std::string::npos);
    EXPECT_NE(log.find("[WARNING] :: engine/player/PlayerSession.cpp"), std::string::npos);
    EXPECT_NE(log.find("Failed to open file '/nonexistent/recording.ogg'!"), std::string::npos);
}

TEST_F(ApiTest, SpeedAndMasterVolumeWorkWithoutAFile) {
    EXPECT_EQ(vdn_set_speed(handle, VDN_SPEED_HALFED), VDN_SUCCESS);
    // Setting the current speed again reports nothing.
    EXPECT_EQ(vdn_set_speed(handle, VDN_SPEED_HALFED), VDN_SUCCESS);
    EXPECT_EQ(vdn_set_speed(handle, VDN_SPEED_NORMAL), VDN_SUCCESS);
    EXPECT_EQ(recorded.speeds, (std::vector<int32_t>{VDN_SPEED_HALFED, VDN_SPEED_NORMAL}))
        << "the same speed again does nothing";
    EXPECT_EQ(vdn_speed(handle), VDN_SPEED_NORMAL);

    float volume = 0;
    ASSERT_EQ(vdn_audio_master_volume(handle, &volume), VDN_SUCCESS);
    // Master volume starts at 1.0 with no file open.
    EXPECT_EQ(volume, 1.0f);
    // Set values are clamped to [0, 1]: 2 is stored as 1, −0.3 as 0, 0.4 as given.
    const std::pair<float, float> clamps[] = {{2.0f, 1.0f}, {-0.3f, 0.0f}, {0.4f, 0.4f}};
    for (const auto& [set, stored] : clamps) {
        EXPECT_EQ(vdn_audio_set_master_volume(handle, set), VDN_SUCCESS);
        ASSERT_EQ(vdn_audio_master_volume(handle, &volume), VDN_SUCCESS);
        EXPECT_EQ(volume, stored);
    }
}

TEST_F(ApiTest, EngineThreadsAreNamed) {
    std::multiset<std::string> names;
    // Linux lists each thread of the process under /proc/self/task, with its name in comm.
    DIR* tasks = opendir("/proc/self/task");
    ASSERT_NE(tasks, nullptr);
    while (dirent* entry = readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        // Entries without a readable comm file are skipped.
        if (std::getline(comm, name)) {
            names.insert(name);
        }
    }
    closedir(tasks);
    // With the fixture's single handle, exactly one thread of each name must exist.
    EXPECT_EQ(names.count("Audio playback"), 1u);
    EXPECT_EQ(names.count("Video playback"), 1u);
}
