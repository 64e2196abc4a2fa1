/*
 * Implements the frames command. After parsing -o, --from and --to and opening the recording, it
 * reserves the output and opens a Y4mWriter on the output's temporary path. A VideoPipeline then
 * reads and decodes the picture stream, while writePictures pulls decoded frames, writes those in
 * range and hands each back to the frame cache. Millisecond options become nanosecond positions
 * through recording.at. The output is committed only after writePictures returns 0 and the writer
 * closes, so an interrupted or failed run returns before commit.
 */
#include "FramesCommand.h"

#include <cstdio>
#include <thread>

#include "CommandLine.h"
#include "EngineContext.h"
#include "Interruption.h"
#include "OutputFile.h"
#include "ProgressBar.h"
#include "Recording.h"
#include "Y4mWriter.h"
#include "decoder/streams/VideoDecoderStream.h"
#include "demuxers/DataReader.h"
#include "input/FileInputStream.h"
#include "memory/EngineAllocators.h"
#include "memory/FrameCache.h"
#include "memory/Rational.h"
#include "platform/FileHandle.h"

using namespace Veradin;

namespace {

constexpr const char* kFramesUsage =
    "Usage: veradin-cli frames FILE -o OUT.y4m [--from MS] [--to MS]\n"
    "\n"
    "Writes the decoded pictures of the recording's video stream, as the player\n"
    "decodes them, into a YUV4MPEG2 file (I420, C420jpeg) with the stream's frame\n"
    "rate and picture size. OUT.y4m appears only once it is complete.\n"
    "  -o OUT.y4m      the file to write (required)\n"
    "  --from MS       pictures from MS milliseconds after the beginning\n"
    "  --to MS         pictures before MS milliseconds after the beginning\n"
    "Exits with 2 when the command line, the recording or the output is unusable.\n";

constexpr int64_t kNanosecondsPerMillisecond = 1000000;
// How long to wait for the decoding thread when no picture is ready.
constexpr int kIdleWaitMilliseconds = 2;

// The reading and decoding half of a session, for the picture alone.
struct VideoPipeline {
    // Members are built in declaration order, so cache exists before stream and stream before
    // reader. Each of these is handed the address of the one before it.
    VideoPipeline()
        : input(defaultAllocator()), cache(defaultAllocator()), stream(defaultAllocator(), &cache),
          reader(defaultAllocator(), nullptr, &stream) {}
    // Tears down in the reverse order of open: stop the reader first, then detach input from the
    // file before closing the file.
    ~VideoPipeline() {
        reader.close();
        reader.stop();
        input.detach();
        file.close();
    }
    // input is attached only after the file has opened, and only then is it handed to reader.open.
    bool open(const char* path) {
        if (!reader.start() || !file.open(path, FileHandle::Read | FileHandle::Share)) {
            return false;
        }
        input.attach(&file);
        return reader.open(&input);
    }

    FileHandle file;
    FileInputStream input;
    FrameCache cache;
    VideoDecoderStream stream;
    DataReader reader;
};

int64_t toMilliseconds(int64_t nanoseconds) {
    return rescale(nanoseconds, kNanoseconds, kMilliseconds);
}

// Writes the pictures from `from` up to `to` (nanoseconds, -1: the end).
int writePictures(VideoPipeline& pipeline, Y4mWriter& writer, int64_t from, int64_t to,
                  int64_t end) {
    // The bar spans last - from. For example, from 2 s to 10 s gives an 8000 ms bar. With no --to
    // and an unknown length, -1 is passed instead.
    const int64_t last = to >= 0 ? to : end;
    ProgressBar progress(last >= 0 ? toMilliseconds(last - from) : -1);
    for (;;) {
        // 130 tells framesCommand to report an interruption and skip the commit.
        if (Interruption::requested()) {
            return 130;
        }
        int64_t timestamp = 0;
        Frame* picture = pipeline.stream.takeFrame(timestamp);
        if (picture == nullptr) {
            if (pipeline.stream.isEndOfStream()) {
                progress.finish();
                return 0;
            }
            // No picture is ready and the stream has not ended, so this sleeps briefly instead of
            // spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleWaitMilliseconds));
            continue;
        }
        // Short-circuiting means write runs only for pictures in [from, to). Pictures before from
        // count as written without being written, and the first picture at or past to ends the
        // run.
        const bool beyond = to >= 0 && timestamp >= to;
        const bool written = beyond || timestamp < from || writer.write(*picture);
        // Every taken picture goes back to the cache, written or not, before any return.
        pipeline.cache.release(picture);
        if (beyond) {
            progress.finish();
            return 0;
        }
        if (!written) {
            return 1;
        }
        progress.show(toMilliseconds(timestamp - from));
    }
}

} // namespace

int framesCommand(int argc, char** argv) {
    SpanOptions options;
    CommandLine commandLine("frames", kFramesUsage);
    commandLine.addSpan(options);
    int exitCode = 0;
    if (!commandLine.parse(argc, argv, exitCode)) {
        return exitCode;
    }
    const char* file = commandLine.file();
    Interruption::watch();
    EngineContext engine(commandLine.engineLog());
    if (!engine.ready()) {
        return 1;
    }
    Recording recording;
    if (!recording.open("frames", file)) {
        return 2;
    }
    if (recording.selectedVideo() < 0) {
        std::fprintf(stderr, "veradin-cli frames: '%s' has no video stream\n", file);
        return 2;
    }
    const StreamDescription& video =
        recording.streams()[static_cast<uint32_t>(recording.selectedVideo())];
    if (!recording.startsBeforeTheEnd("frames", options.fromMs)) {
        return 2;
    }
    const int64_t from = recording.at(options.fromMs);
    // -1 stands for no --to here, and for an unknown length in end.
    const int64_t to = options.toMs >= 0 ? recording.at(options.toMs) : -1;
    const int64_t end = recording.length() >= 0 ? recording.end() : -1;

    OutputFile output("frames", options.output);
    // Reserving the output before any decoding makes an unusable path fail with 2 before work
    // starts.
    if (!output.reserve()) {
        return 2;
    }
    Y4mWriter writer;
    if (!writer.open(output.temporaryPath().c_str(), video.width, video.height, video.rate,
                     video.channels)) {
        std::fprintf(stderr, "veradin-cli frames: cannot write '%s'\n", options.output);
        return 2;
    }
    VideoPipeline pipeline;
    if (!pipeline.open(file)) {
        const std::string refused = refusalText(pipeline.reader.refusal());
        std::fprintf(stderr, "veradin-cli frames: cannot decode the video of '%s'%s%s\n", file,
                     refused.empty() ? "" : ": ", refused.c_str());
        return 2;
    }
    int64_t found = from;
    // Seeks only when --from is above 0; writePictures still drops any picture that arrives before
    // from.
    if (options.fromMs > 0 && !pipeline.reader.seek(found)) {
        std::fprintf(stderr, "veradin-cli frames: cannot seek to %lld ms in '%s'\n",
                     static_cast<long long>(options.fromMs), file);
        return 1;
    }
    // Exit codes: 130 when interrupted, 1 when writing, closing or committing fails, 2 when the
    // input or output is unusable.
    const int result = writePictures(pipeline, writer, from, to, end);
    if (result == 130) {
        std::fputs("veradin-cli frames: interrupted; nothing written\n", stderr);
        return result;
    }
    if (result != 0 || !writer.close()) {
        std::fprintf(stderr, "veradin-cli frames: writing '%s' failed\n", options.output);
        return 1;
    }
    if (!output.commit()) {
        return 1;
    }
    return 0;
}
