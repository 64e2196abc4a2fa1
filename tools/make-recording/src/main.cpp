// make-recording: writes Ogg, Matroska and WebM test recordings with the real encoders.

#include "MatroskaFileWriter.h"
#include "OggFileWriter.h"
#include "Options.h"
#include "RecordingBuilder.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

using namespace MakeRecording;

namespace {

// Lends raw pointers to the writers. The unique_ptr vector keeps ownership and must outlive the
// write.
std::vector<OutputStream*> pointers(const std::vector<std::unique_ptr<OutputStream>>& streams) {
    std::vector<OutputStream*> out;
    for (const auto& s : streams)
        out.push_back(s.get());
    return out;
}

void writeRecording(const Options& o, std::FILE* out) {
    RecordingBuilder builder(o);
    // The chained test expects serials 1 and 100 from this link and 1001 and 1100 from
    // build(1000).
    const auto streams = builder.build(0);
    if (o.effectiveContainer() == Container::Ogg) {
        OggWriterOptions w;
        w.pageSize = o.pageSize;
        w.dropPage = o.dropPage;
        // The drop target is the first built stream's serial, so the dropped page comes from that
        // stream.
        w.dropSerial = static_cast<uint32_t>(streams.front()->id);
        w.unsupportedStream = o.unsupportedStream;
        OggFileWriter writer(out, w);
        writer.writeLink(pointers(streams));
        // The second link is written only after writeLink has finished the first, so its BOS pages
        // follow the first link's EOS pages.
        if (o.chained) {
            const auto second = builder.build(1000);
            writer.writeLink(pointers(second));
        }
        return;
    }
    MatroskaWriterOptions w;
    // Matroska and WebM share one writer, and the container changes only the webm flag.
    w.webm = o.effectiveContainer() == Container::WebM;
    w.seekHead = o.seekHead;
    w.unknownSegmentSize = o.unknownSegmentSize;
    w.liveClusters = o.live;
    w.blockGroups = o.blockGroups;
    w.lacing = o.lace;
    w.privateBeforeCodecId = o.privateBeforeCodecId;
    w.cues = o.cues;
    w.tags = o.tags;
    w.duration = o.durationElement;
    w.unsupportedTrack = o.unsupportedStream;
    w.durationSeconds = o.duration;
    w.untargetedTags = o.untargetedTags;
    MatroskaFileWriter(out, w).write(pointers(streams));
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        // A false return ends the run with success and writes no file.
        if (!options.parse(argc, argv))
            return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-recording: %s\nTry 'make-recording --help'.\n", e.what());
        return 2;
    }
    std::FILE* out = std::fopen(options.output.c_str(), "wb");
    if (!out) {
        std::perror(("make-recording: cannot create " + options.output).c_str());
        return 1;
    }
    try {
        writeRecording(options, out);
    } catch (const std::exception& e) {
        // On failure the partial file is closed and removed, so no truncated recording is left
        // behind.
        std::fclose(out);
        std::remove(options.output.c_str());
        std::fprintf(stderr, "make-recording: %s: %s\n", options.output.c_str(), e.what());
        return 1;
    }
    // fclose can report buffered write errors, so a failed close also fails the run.
    if (std::fclose(out) != 0) {
        std::perror(("make-recording: cannot write " + options.output).c_str());
        return 1;
    }
    return 0;
}
