// veradin-cli's answers to what it cannot do: exit code 2 and a reason for a
// bad command line, an input it cannot use and an output it cannot write;
// and never a partial output, also after a failed write or an interruption.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "CliRunner.h"
#include "MediaFiles.h"

namespace {

std::string fixture(const std::string& name) {
    return std::string(VERADIN_FIXTURE_DIR) + "/" + name;
}

struct ErrorCase {
    std::vector<std::string> arguments;
    // Matched against standard error.
    const char* reason;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    for (const std::string& a : c.arguments) {
        *os << a << ' ';
    }
}

const std::string kText = std::string(VERADIN_CLI_TEST_DIR) + "/not-a-recording.ogg";

// "OUT" in the arguments stands for a file in the test's output directory.
class CommandError : public testing::TestWithParam<ErrorCase> {};

TEST_P(CommandError, ExitsWithTwoAndTheReasonAndWritesNothing) {
    const std::string directory = freshDirectory();
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& a : arguments) {
        if (a.rfind("OUT", 0) == 0) {
            a = directory + "/" + a.substr(3);
        }
    }
    const CommandResult result = runCli(arguments);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_TRUE(std::regex_search(result.err, std::regex(GetParam().reason)))
        << "standard error: " << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(directoryEntries(directory), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CommandError,
    testing::Values(
        // The command line.
        ErrorCase{{"render", fixture("vorbis-mono.ogg"), "-o", "OUT.wav", "--bogus"},
                  "unknown option '--bogus'"},
        ErrorCase{{"render", fixture("vorbis-mono.ogg"), "-o", "OUT.wav", "--speed", "3"},
                  "--speed takes 0.5, 1 or 2, not '3'"},
        ErrorCase{{"render", fixture("vorbis-mono.ogg"), "-o", "OUT.wav", "--volume", "0=2"},
                  "--volume takes CH=V with V from 0 to 1"},
        ErrorCase{{"render", fixture("vorbis-mono.ogg"), "-o", "OUT.wav", "--from", "-5"},
                  "--from takes milliseconds, not '-5'"},
        ErrorCase{{"render", fixture("vorbis-mono.ogg")}, "no output given \\(-o OUT\\)"},
        ErrorCase{{"render", fixture("vorbis-mono.ogg"), "-o"}, "-o needs a value"},
        ErrorCase{
            {"frames", fixture("vp8-160x120.ogg"), "-o", "OUT.y4m", "--from", "900", "--to", "800"},
            "--to must lie after --from"},
        ErrorCase{{"info"}, "no FILE given"},
        ErrorCase{{"info", fixture("vorbis-mono.ogg"), fixture("opus-mono.ogg")},
                  "more than one file given"},
        ErrorCase{{"convert", fixture("vorbis-mono.ogg")}, "unknown command 'convert'"},
        // The input.
        ErrorCase{{"info", "/no/such/recording.ogg"},
                  "cannot open '/no/such/recording.ogg': No such file or directory"},
        ErrorCase{{"render", "/no/such/recording.ogg", "-o", "OUT.wav"},
                  "cannot open '/no/such/recording.ogg': No such file or directory"},
        ErrorCase{{"frames", "/no/such/recording.ogg", "-o", "OUT.y4m"},
                  "cannot open '/no/such/recording.ogg': No such file or directory"},
        ErrorCase{{"info", VERADIN_FIXTURE_DIR}, "cannot open '.*': it is a directory"},
        ErrorCase{{"info", kText}, "it is not an Ogg, Matroska or WebM recording"},
        ErrorCase{{"render", fixture("mkv-pcm-257ch.mkv"), "-o", "OUT.wav"},
                  "the player cannot open"},
        ErrorCase{{"render", fixture("vp9-160x120.ogg"), "-o", "OUT.wav"},
                  "has no audio stream to render"},
        ErrorCase{{"frames", fixture("vorbis-mono.ogg"), "-o", "OUT.y4m"}, "has no video stream"},
        ErrorCase{{"render", fixture("vorbis-13ch.ogg"), "-o", "OUT.wav", "--mute", "Nobody"},
                  "no channel 'Nobody' in this recording"},
        ErrorCase{{"render", fixture("vorbis-mono.ogg"), "-o", "OUT.wav", "--from", "2000"},
                  "--from 2000 lies at or beyond the end of the recording, which lasts "
                  "00:00:02.000"},
        ErrorCase{{"frames", fixture("ogg-start-2s.ogg"), "-o", "OUT.y4m", "--from", "5000"},
                  "--from 5000 lies at or beyond the end"},
        // The output.
        ErrorCase{{"render", fixture("vorbis-mono.ogg"), "-o", "OUT/missing/out.wav"},
                  "cannot write '.*/missing/out.wav': No such file or directory"},
        ErrorCase{{"frames", fixture("vp8-160x120.ogg"), "-o", "/proc/out.y4m"},
                  "cannot write '/proc/out.y4m': "},
        ErrorCase{{"render", fixture("vorbis-mono.ogg"), "-o", VERADIN_FIXTURE_DIR},
                  "cannot write '.*': it is a directory"}));

// A directory that refuses new files. Root writes anywhere, so the test
// needs an ordinary user.
TEST(OutputErrors, AnUnwritableDirectoryIsRefusedBeforeAnythingIsDecoded) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into any directory";
    }
    const std::string directory = freshDirectory();
    ASSERT_EQ(chmod(directory.c_str(), 0555), 0);
    const CommandResult result =
        runCli({"render", fixture("vorbis-mono.ogg"), "-o", directory + "/out.wav"});
    chmod(directory.c_str(), 0755);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Permission denied"), std::string::npos) << result.err;
    EXPECT_EQ(directoryEntries(directory), std::vector<std::string>());
}

// The disk fills up halfway, made by a limit on the file size that the
// shell passes on (with the signal it would raise ignored): the render fails
// with exit 1 and removes what it wrote.
TEST(OutputErrors, AFailedWriteLeavesNoFile) {
    const std::string directory = freshDirectory();
    for (const char* command : {"render", "frames"}) {
        const std::string out = directory + (command[0] == 'r' ? "/out.wav" : "/out.y4m");
        const std::string file =
            fixture(command[0] == 'r' ? "speex-courtroom-13ch-10min.ogg" : "vp8-160x120.ogg");
        const CommandResult result =
            runProgram("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$@\"",
                                   cliPath(), command, file, "-o", out});
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find("writing '" + out + "' failed"), std::string::npos) << result.err;
        EXPECT_EQ(directoryEntries(directory), std::vector<std::string>());
    }
}

// Interrupted while it writes, render ends with 130 and leaves nothing.
TEST(OutputErrors, AnInterruptedRenderLeavesNoFile) {
    const std::string directory = freshDirectory();
    const pid_t child = startCli({"render", fixture("speex-courtroom-13ch-10min.ogg"), "-o",
                                  directory + "/out.wav", "--speed", "0.5"});
    ASSERT_GT(child, 0);
    // Once the temporary file is there, the render is under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (directoryEntries(directory).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(directoryEntries(directory).empty());
    kill(child, SIGINT);
    EXPECT_EQ(finish(child), 130);
    EXPECT_EQ(directoryEntries(directory), std::vector<std::string>());
}

} // namespace
