#pragma once

#include <cstdint>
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

// The arguments of one command: one FILE and the options the command
// registers. Errors name the command and go to standard error.
class CommandLine {
public:
    explicit CommandLine(const char* command) : command_(command) {}

    // --speed 0.5|1|2, --master V, --volume CH=V, --mute CH.
    void addMixOptions(MixOptions& mix);
    // A time in milliseconds, 0 or more; stays as it is when not given.
    void addMilliseconds(const char* option, int64_t& value);
    // A text value such as an output path; stays null when not given.
    void addText(const char* option, const char*& value);
    void addFlag(const char* option, bool& value);

    // False after telling why; the file is required.
    bool parse(int argc, char** argv);
    const char* file() const { return file_; }

    // Whether --help is among the arguments.
    static bool asksForHelp(int argc, char** argv);

private:
    enum class Kind { Speed, Master, Volume, Mute, Milliseconds, Text, Flag };
    struct Option {
        std::string name;
        Kind kind;
        void* target;
    };
    void add(const char* name, Kind kind, void* target);
    bool take(const Option& option, const char* value);

    const char* command_;
    std::vector<Option> options_;
    const char* file_ = nullptr;
};

// The channel that `wanted` names by its index from 0, its code or its name,
// among `count` channels; -1 when none does.
int32_t findChannel(const std::string& wanted, uint32_t count,
                    const std::function<const char*(uint32_t)>& code,
                    const std::function<const char*(uint32_t)>& name);
