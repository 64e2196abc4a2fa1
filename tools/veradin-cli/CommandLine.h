#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The speed codes of the engine and of its exported API.
constexpr int32_t kHalfSpeed = 0;
constexpr int32_t kNormalSpeed = 1;
constexpr int32_t kDoubleSpeed = 2;

// One --volume CH=V or --mute CH, in command-line order.
struct ChannelSetting {
    std::string channel;
    float volume;
    bool mute;
};

// What play and render share: speed, master volume and channel settings.
struct MixOptions {
    int32_t speed = kNormalSpeed;
    // Below 0 when not given.
    float master = -1.0f;
    std::vector<ChannelSetting> channels;
};

// What render and frames write: -o OUT (required), --from MS, --to MS.
struct SpanOptions {
    const char* output = nullptr;
    int64_t fromMs = 0;
    // Below 0 when not given: to the end.
    int64_t toMs = -1;
};

// Where the engine's own log goes. Nowhere by default, so that a command's
// output and its own messages stay readable.
struct EngineLogOptions {
    // --verbose: on standard error.
    bool verbose = false;
    // --log FILE: into FILE, created or emptied; null when not given.
    const char* file = nullptr;
};

// The arguments of one command: one FILE, --verbose and --log FILE, and the
// options the command registers. Errors name the command and go to standard
// error, followed by the command's usage text.
class CommandLine {
public:
    CommandLine(const char* command, const char* usage);

    // --speed 0.5|1|2, --master V, --volume CH=V, --mute CH.
    void addMixOptions(MixOptions& mix);
    // A time in milliseconds, 0 or more; stays as it is when not given.
    void addMilliseconds(const char* option, int64_t& value);
    // A text value such as an output path; stays null when not given.
    void addText(const char* option, const char*& value);
    // A text option that may be given more than once; each value is
    // appended in command-line order.
    void addTexts(const char* option, std::vector<const char*>& values);
    // A whole number from `lowest` to `highest`; stays as it is when not
    // given.
    void addInteger(const char* option, int& value, int lowest, int highest);
    void addFlag(const char* option, bool& value);
    // -o, --from and --to; the output is required and --to must follow
    // --from.
    void addSpan(SpanOptions& span);

    // False when the command must end, with its exit code: 0 after --help
    // printed the usage on standard output, 2 after a message. The FILE is
    // required.
    bool parse(int argc, char** argv, int& exitCode);
    const char* file() const { return file_; }
    const EngineLogOptions& engineLog() const { return engineLog_; }

private:
    enum class Kind { Speed, Master, Volume, Mute, Milliseconds, Text, Texts, Integer, Flag };
    struct Option {
        std::string name;
        Kind kind;
        void* target;
        // The range of an Integer option.
        int lowest = 0;
        int highest = 0;
    };
    void add(const char* name, Kind kind, void* target, int lowest = 0, int highest = 0);
    bool take(const Option& option, const char* value);
    bool parseArguments(int argc, char** argv);
    void printUsage(FILE* out) const;

    const char* command_;
    const char* usage_;
    SpanOptions* span_ = nullptr;
    std::vector<Option> options_;
    const char* file_ = nullptr;
    EngineLogOptions engineLog_;
};

// The channel that `wanted` names by its index from 0, its code or its name,
// among `count` channels; -1 when none does.
int32_t findChannel(const std::string& wanted, uint32_t count,
                    const std::function<const char*(uint32_t)>& code,
                    const std::function<const char*(uint32_t)>& name);
