/*
 * Sends log macros through a Logger whose writer stores whole lines in memory. Each test registers
 * it in the global LoggerList and then checks the exact line format, level names and filtering,
 * the length cap, and that each registered logger gets each line once.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "logging/FilterPolicy.h"
#include "logging/FormatPolicy.h"
#include "logging/Log.h"
#include "logging/Logger.h"
#include "logging/LoggerList.h"

using namespace Veradin;

namespace {

class MemoryWriter {
public:
    // Each line arrives with a NUL just past length.
    void write(const char* line, size_t length) {
        lines.emplace_back(line, length);
        EXPECT_EQ(line[length], '\0');
    }
    std::vector<std::string> lines;
};

using MemoryLogger = Logger<FilterPolicy::LogLevel, FormatPolicy::Full, MemoryWriter>;

class LoggingTest : public testing::Test {
protected:
    // Removing the logger in TearDown keeps the global list from pointing at a destroyed fixture.
    void SetUp() override { LoggerList::add(&logger); }
    void TearDown() override { LoggerList::remove(&logger); }
    std::vector<std::string>& lines() { return logger.writer().lines; }
    MemoryLogger logger;
};

// Groups: 1 is the level padded to 7 characters, 2 the source path, 3 the line, 4 the module, 5
// the message, after a date, time and millisecond stamp.
const std::regex kLine(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} :: \[([A-Z ]{7})\] :: )"
                       R"(([^()]+)\((\d+)\): \[([^\]]*)\] \| (.*)\n)");

} // namespace

TEST_F(LoggingTest, LineFormatByteForByte) {
    // The macro is on the next line, so its expected line number is taken here.
    const int line = __LINE__ + 1;
    VDN_LOG_INFO("Player session", "Changing state to %s", "paused");
    VDN_LOG_WARNING("Ogg demuxer", "value %d", 42);
    ASSERT_EQ(lines().size(), 2u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines()[0], m, kLine)) << lines()[0];
    EXPECT_EQ(m[1], "INFO   ");
    EXPECT_EQ(m[2], "engine/common/tests/LoggingTest.cpp") << "path relative to the repository";
    EXPECT_EQ(m[3], std::to_string(line));
    EXPECT_EQ(m[4], "Player session");
    EXPECT_EQ(m[5], "Changing state to paused");
    ASSERT_TRUE(std::regex_match(lines()[1], m, kLine));
    EXPECT_EQ(m[1], "WARNING");
    EXPECT_EQ(m[5], "value 42");
}

TEST_F(LoggingTest, LevelsAndTheirNames) {
    // The LogLevel filter drops DEBUG, so nothing is written.
    VDN_LOG_DEBUG("M", "never written");
    EXPECT_TRUE(lines().empty());
    VDN_LOG_ERROR("M", "e");
    VDN_LOG_FATAL("M", "f");
    logAssert("file.cpp", 7, "a %d", 1);
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_NE(lines()[0].find(":: [ERROR  ] ::"), std::string::npos);
    EXPECT_NE(lines()[1].find(":: [FATAL  ] ::"), std::string::npos);
    EXPECT_NE(lines()[2].find(":: [ASSERT ] :: file.cpp(7): [Assert] | a 1\n"), std::string::npos);
    // 3 has no level name and maps to INVALID.
    EXPECT_STREQ(logLevelName(static_cast<LogLevel>(3)), "INVALID");
}

TEST_F(LoggingTest, LongMessagesAreCutTo1022CharactersWithTheNewline) {
    const std::string message(2000, 'x');
    VDN_LOG_INFO("M", "%s", message.c_str());
    ASSERT_EQ(lines().size(), 1u);
    // The 1022 bytes include the newline, so index 1020 is the last message character.
    EXPECT_EQ(lines()[0].size(), 1022u);
    EXPECT_EQ(lines()[0].back(), '\n');
    EXPECT_EQ(lines()[0][1020], 'x');
}

TEST_F(LoggingTest, EveryRegisteredLoggerGetsTheLineOnce) {
    MemoryLogger second;
    LoggerList::add(&second);
    // A second add of the same logger still gives one delivery, and one remove unregisters it.
    LoggerList::add(&second);
    VDN_LOG_INFO("M", "both %s", "see this");
    LoggerList::remove(&second);
    VDN_LOG_INFO("M", "only the first");
    EXPECT_EQ(second.writer().lines.size(), 1u);
    EXPECT_EQ(lines().size(), 2u);
}
