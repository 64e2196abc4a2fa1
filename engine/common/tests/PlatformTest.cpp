/*
 * Tests the platform layer against the running system: thread start, naming and the park/resume
 * handshake, timed condition waits, the clock, file flags and positions, UTF-8 to UTF-16
 * conversion and extended-length path building. The thread tests use a body that counts passes
 * between checkpoints, so a count that stays put shows the thread is parked. Thread names are read
 * from Linux /proc. Temporary file names carry the process id.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/ConditionVariable.h"
#include "platform/ExtendedLengthPath.h"
#include "platform/FileHandle.h"
#include "platform/Lock.h"
#include "platform/LockGuard.h"
#include "platform/MonotonicClock.h"
#include "platform/PlaybackThread.h"
#include "platform/ProcessorCount.h"
#include "platform/TextConversion.h"

using namespace Veradin;

namespace {

// The kernel shows a thread's name in /proc/self/task/<tid>/comm.
std::string threadNameInProc(pid_t tid) {
    std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

struct Counter {
    std::atomic<int> passes{0};
    std::atomic<pid_t> tid{0};
};

// Stores the kernel thread id before the first checkpoint, then counts one pass per checkpoint
// that returns true. So passes stays 0 until a resume, and the loop ends on stop.
void countPasses(void* context, PlaybackThread* thread) {
    auto* counter = static_cast<Counter*>(context);
    counter->tid = static_cast<pid_t>(gettid());
    while (thread->checkpoint()) {
        ++counter->passes;
    }
}

// Appending the process id keeps test processes running side by side from sharing a file.
std::string temporaryPath(const char* name) {
    return std::string(testing::TempDir()) + name + std::to_string(getpid());
}

} // namespace

TEST(PlaybackThreadTest, NameIsCutTo15CharactersAndVisibleInProc) {
    Counter counter;
    PlaybackThread thread;
    ASSERT_TRUE(
        thread.start(&countPasses, &counter, "Twenty characters!!!", PlaybackThread::Normal));
    // 20 characters are cut to 15, leaving room for the NUL in the 16-byte name.
    EXPECT_STREQ(thread.name(), "Twenty characte");
    // A second start is refused while the thread is started.
    EXPECT_FALSE(thread.start(&countPasses, &counter, "again", PlaybackThread::Normal));
    // The body records its id before its first checkpoint; it then stays parked.
    while (counter.tid == 0) {
        std::this_thread::yield();
    }
    // The kernel shows the same cut name.
    EXPECT_EQ(threadNameInProc(counter.tid), "Twenty characte");
    EXPECT_EQ(counter.passes, 0) << "threads start parked";
    thread.stop();
    EXPECT_FALSE(thread.started());
}

TEST(PlaybackThreadTest, DefaultNameAndPromptStopOfAParkedThread) {
    Counter counter;
    PlaybackThread thread;
    // A null name takes the default. The thread never gets a resume, so stop must wake it from its
    // first checkpoint, and the 5-second bound catches a stop that hangs.
    ASSERT_TRUE(thread.start(&countPasses, &counter, nullptr, PlaybackThread::Lowest));
    EXPECT_STREQ(thread.name(), "Veradin-Player");
    const auto before = std::chrono::steady_clock::now();
    thread.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}

TEST(PlaybackThreadTest, ParkAndResumeHandshake) {
    Counter counter;
    PlaybackThread thread;
    ASSERT_TRUE(thread.start(&countPasses, &counter, "handshake", PlaybackThread::Normal));
    for (int round = 0; round < 100; ++round) {
        const int before = counter.passes;
        // Waiting for three passes makes sure the thread is really running before it is parked.
        thread.resume();
        while (counter.passes < before + 3) {
            std::this_thread::yield();
        }
        thread.park();
        // A second park on a thread that is already parked must return without letting a pass run.
        const int parkedAt = counter.passes;
        // Parked means no pass runs until the next resume.
        thread.park();
        EXPECT_EQ(counter.passes, parkedAt);
    }
    thread.stop();
}

// The controller and the thread wait on one condition for opposite changes:
// a park that follows a resume at once has both waiting together, and every
// wake-up must reach the one it is for (a lost one leaves both waiting).
TEST(PlaybackThreadTest, ParkRightAfterResumeNeverWaitsForever) {
    Counter counter;
    PlaybackThread thread;
    ASSERT_TRUE(thread.start(&countPasses, &counter, "quick park", PlaybackThread::Normal));
    for (int round = 0; round < 20000; ++round) {
        thread.resume();
        thread.park();
    }
    thread.stop();
}

// A timed wait ends by a wake-up long before its time, or by its time.
TEST(ConditionVariableTest, TimedWaitEndsByWakeOrTimeout) {
    Lock lock;
    ConditionVariable condition;
    Clock& clock = systemClock();
    {
        LockGuard guard(lock);
        const int64_t before = clock.now();
        // Nobody wakes it; a spurious wake-up waits again.
        while (condition.waitFor(lock, 20)) {
        }
        // The wait is for 20 ms and the clock counts nanoseconds, so 19000000 allows 1 ms of
        // slack.
        EXPECT_GE(clock.now() - before, 19000000);
    }
    bool woken = false;
    std::thread waker([&] {
        LockGuard guard(lock);
        woken = true;
        condition.wakeOne();
    });
    {
        LockGuard guard(lock);
        const int64_t before = clock.now();
        // woken is set under the lock before the wake, so the loop neither misses a wake-up that
        // came before the wait nor stops on a spurious one.
        while (!woken) {
            condition.waitFor(lock, 60000);
        }
        // A 60000 ms timeout could not end within 30 s, so finishing shows the wake-up ended the
        // wait.
        EXPECT_LT(clock.now() - before, 30000000000);
    }
    waker.join();
}

TEST(ClockTest, TimeBaseFromCounterFrequency) {
    // A 1 GHz counter gives a time base of one nanosecond per tick.
    const Rational ns = MonotonicClock::timeBaseForFrequency(1000000000);
    EXPECT_EQ(ns.num, 1);
    EXPECT_EQ(ns.den, 1000000000);
    const Rational fast = MonotonicClock::timeBaseForFrequency(10000000000ull);
    EXPECT_EQ(fast.num, 8);
    EXPECT_EQ(fast.den, 1250000000);
    Clock& clock = systemClock();
    const int64_t a = clock.now();
    clock.sleep(2);
    // A 2 ms sleep must cover at least 2000000 ns.
    EXPECT_GE(clock.now() - a, 2000000);
    EXPECT_GE(processorCount(), 1u);
}

TEST(FileHandleTest, FlagSemantics) {
    const std::string path = temporaryPath("filehandle");
    std::remove(path.c_str());
    FileHandle file;
    // Read without Create does not make the file, so opening a missing file fails.
    EXPECT_FALSE(file.open(path.c_str(), FileHandle::Read | FileHandle::Share)) << "must exist";
    // Share alone asks for neither reading nor writing and is refused.
    EXPECT_FALSE(file.open(path.c_str(), FileHandle::Share)) << "no access requested";
    ASSERT_TRUE(
        file.open(path.c_str(), FileHandle::Write | FileHandle::Share | FileHandle::Create));
    EXPECT_EQ(file.write("hello world", 11), 11);
    EXPECT_EQ(file.position(), 11);

    // Another handle reads while the writer keeps the file open.
    FileHandle reader;
    ASSERT_TRUE(reader.open(path.c_str(), FileHandle::Read | FileHandle::Share));
    char buffer[16] = {};
    EXPECT_EQ(reader.read(buffer, sizeof buffer), 11);
    EXPECT_EQ(std::string(buffer, 11), "hello world");
    // seekTo(6) and then seekBy(-2) land at 4, so the next 3 bytes of "hello world" are "o w".
    EXPECT_TRUE(reader.seekTo(6));
    EXPECT_TRUE(reader.seekBy(-2));
    EXPECT_EQ(reader.read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "o w");
    EXPECT_EQ(reader.read(buffer, 0), 0);
    EXPECT_EQ(reader.write("x", 1), -1) << "read-only handle";
    EXPECT_TRUE(reader.seekToEnd());
    // At the end, read returns 0, not -1.
    EXPECT_EQ(reader.read(buffer, 4), 0);
    file.close();

    FileHandle appender;
    ASSERT_TRUE(appender.open(path.c_str(), FileHandle::Append));
    // Append opens at the current end, after the 11 bytes written before.
    EXPECT_EQ(appender.position(), 11);
    appender.write("!", 1);
    appender.close();

    ASSERT_TRUE(file.open(path.c_str(), FileHandle::Write | FileHandle::Create));
    EXPECT_TRUE(file.seekToEnd());
    // The end is at 0 right after opening, so Write with Create empties an existing file.
    EXPECT_EQ(file.position(), 0) << "create truncates";
    file.close();
    // A closed handle reads -1.
    EXPECT_EQ(file.read(buffer, 1), -1);
    EXPECT_FALSE(file.open(testing::TempDir().c_str(), FileHandle::Read)) << "a directory";
    std::remove(path.c_str());
}

struct Utf8Case {
    const char* input;
    std::u16string expected;
};

// Prints the input bytes in hex, so a failing case names the bytes it fed in.
std::ostream& operator<<(std::ostream& out, const Utf8Case& c) {
    for (const char* p = c.input; *p != 0; ++p) {
        out << std::hex << (static_cast<unsigned>(*p) & 0xFF) << ' ';
    }
    return out;
}

class Utf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, ConvertsAndReplacesMalformedSequences) {
    const Utf8Case& c = GetParam();
    // The length counts the terminator, hence the expected size plus 1.
    EXPECT_EQ(utf8ToUtf16Length(c.input), c.expected.size() + 1);
    char16_t out[32];
    // 32 units is more than any case needs, so no output is cut.
    const size_t n = utf8ToUtf16(c.input, out, 32);
    EXPECT_EQ(std::u16string(out, n), c.expected);
    EXPECT_EQ(out[n], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Test,
    testing::Values(Utf8Case{"rec.ogg", u"rec.ogg"},
                    Utf8Case{"Sąd \xE2\x82\xAC", u"S\u0105d \u20AC"},
                    Utf8Case{"\xF0\x9F\x8E\xA4", u"\xD83C\xDFA4"}, // U+1F3A4, a pair
                    Utf8Case{"\xC0\x80", u"\uFFFD"},               // overlong NUL
                    Utf8Case{"\xE0\x80\xAF", u"\uFFFD"},           // overlong '/'
                    Utf8Case{"\xED\xA0\x80", u"\uFFFD"},           // surrogate
                    Utf8Case{"\xF4\x90\x80\x80", u"\uFFFD"},       // above U+10FFFF
                    Utf8Case{"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
                    Utf8Case{"a\x80z", u"a\uFFFDz"},         // lone continuation
                    Utf8Case{"\xE2\x82z", u"\uFFFDz"},       // missing continuation
                    Utf8Case{"\xE2\x82", u"\uFFFD"},         // cut at the end
                    Utf8Case{"\xEF\xB7\x90", u"\uFFFD"},     // U+FDD0
                    Utf8Case{"\xEF\xBF\xBE", u"\uFFFD"},     // U+FFFE
                    Utf8Case{"\xF0\x9F\xBF\xBF", u"\uFFFD"}, // U+1FFFF
                    Utf8Case{"\xEF\xBF\xBD", u"\uFFFD"}));   // U+FFFD itself

TEST(Utf8Test, OutputSpaceIsNeverExceededAndPairsAreNotSplit) {
    char16_t out[4] = {u'#', u'#', u'#', u'#'};
    // Capacity 4 leaves 3 units before the terminator. "ab" takes 2, and the pair needs 2 more, so
    // the whole pair is dropped and out[3] keeps '#'.
    EXPECT_EQ(utf8ToUtf16("ab\xF0\x9F\x8E\xA4", out, 4), 2u);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], u'#');
    // Capacity 1 holds only the terminator.
    EXPECT_EQ(utf8ToUtf16("abc", out, 1), 0u);
    EXPECT_EQ(out[0], 0);
}

struct PathCase {
    const char* path;
    const char16_t* currentDirectory;
    const char16_t* expected;
};

std::ostream& operator<<(std::ostream& out, const PathCase& c) {
    return out << c.path;
}

class ExtendedPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(ExtendedPathTest, BuildsTheExtendedLengthForm) {
    const PathCase& c = GetParam();
    // The output buffer has kExtendedLengthPathCapacity units, and c_str() below stops at the
    // first NUL, so only the written path is compared.
    std::u16string out(kExtendedLengthPathCapacity, u'\0');
    ASSERT_TRUE(buildExtendedLengthPath(c.path, c.currentDirectory, &out[0]));
    EXPECT_EQ(std::u16string(out.c_str()), c.expected);
}

// The cases cover a drive-absolute path, a relative path joined to the current directory, UNC, a
// drive-relative path kept as written, dot segments left in place, slashes turned to backslashes
// and UTF-8 converted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtendedPathTest,
    testing::Values(PathCase{"C:/data/rec.ogg", u"D:\\x", u"\\\\?\\C:\\data\\rec.ogg"},
                    PathCase{"rec.ogg", u"C:\\x", u"\\\\?\\C:\\x\\rec.ogg"},
                    PathCase{"\\\\server\\share\\rec.ogg", u"C:\\x",
                             u"\\\\?\\UNC\\server\\share\\rec.ogg"},
                    PathCase{"d:rec.ogg", u"C:\\x", u"\\\\?\\d:rec.ogg"},
                    PathCase{"../up/./rec.ogg", u"C:\\x", u"\\\\?\\C:\\x\\..\\up\\.\\rec.ogg"},
                    // Three backslashes or no share separator: not UNC.
                    PathCase{"\\\\\\x\\y", u"C:\\x", u"\\\\?\\C:\\x\\\\\\\\x\\y"},
                    PathCase{"\\\\server", u"C:", u"\\\\?\\C:\\\\\\server"},
                    PathCase{"S\xC4\x85\x64/a.ogg", u"C:\\x", u"\\\\?\\C:\\x\\S\u0105d\\a.ogg"}));

TEST(ExtendedPathTest, RefusesNullAndOverlongPaths) {
    std::u16string out(kExtendedLengthPathCapacity, u'\0');
    EXPECT_FALSE(buildExtendedLengthPath(nullptr, u"C:\\x", &out[0]));
    // 40000 characters is more than the capacity allows.
    const std::string longPath = "C:/" + std::string(40000, 'a');
    EXPECT_FALSE(buildExtendedLengthPath(longPath.c_str(), u"C:\\x", &out[0]));
    // Exactly at the limit: prefix 4 + path + NUL = 32768 units.
    const std::string limit = "C:/" + std::string(kExtendedLengthPathCapacity - 4 - 1 - 3, 'a');
    EXPECT_TRUE(buildExtendedLengthPath(limit.c_str(), u"C:\\x", &out[0]));
    const std::string over = limit + "a";
    EXPECT_FALSE(buildExtendedLengthPath(over.c_str(), u"C:\\x", &out[0]));
}
