/*
 * Parses one command's arguments against a table of options. Each option pairs a name with a Kind
 * and an untyped pointer to the caller's variable. The add methods fill the table, and the
 * constructor registers --verbose and --log first. parse looks for --help, then parseArguments
 * matches each word to an option, to the single FILE or to an error, and take converts and
 * range-checks each value into its target by Kind. Targets must outlive parse, and Text values are
 * stored as the argv pointers themselves. findChannel resolves a channel word separately.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kEngineLogUsage =
    "Every command also takes:\n"
    "  --verbose       the engine's log on standard error\n"
    "  --log FILE      the engine's log into FILE (created or emptied)\n";

// Succeeds only when strtod reads the whole text without a range error: '0.5' passes, while '',
// '0.5x' and '1e999' fail. value is written even when it fails.
bool parseNumber(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0';
}

} // namespace

// Registering these in the constructor gives every command the engine-log options.
CommandLine::CommandLine(const char* command, const char* usage)
    : command_(command), usage_(usage) {
    addFlag("--verbose", engineLog_.verbose);
    addText("--log", engineLog_.file);
}

void CommandLine::printUsage(FILE* out) const {
    std::fputs(usage_, out);
    std::fputs(kEngineLogUsage, out);
}

// lowest and highest matter only for Kind::Integer. The real type of target must be the one take
// casts it to for that Kind.
void CommandLine::add(const char* name, Kind kind, void* target, int lowest, int highest) {
    options_.push_back({name, kind, target, lowest, highest});
}

// --volume and --mute push into one vector, so their settings keep their command-line order.
void CommandLine::addMixOptions(MixOptions& mix) {
    add("--speed", Kind::Speed, &mix.speed);
    add("--master", Kind::Master, &mix.master);
    add("--volume", Kind::Volume, &mix.channels);
    add("--mute", Kind::Mute, &mix.channels);
}

void CommandLine::addMilliseconds(const char* option, int64_t& value) {
    add(option, Kind::Milliseconds, &value);
}

void CommandLine::addText(const char* option, const char*& value) {
    add(option, Kind::Text, &value);
}

void CommandLine::addTexts(const char* option, std::vector<const char*>& values) {
    add(option, Kind::Texts, &values);
}

void CommandLine::addInteger(const char* option, int& value, int lowest, int highest) {
    add(option, Kind::Integer, &value, lowest, highest);
}

void CommandLine::addFlag(const char* option, bool& value) {
    add(option, Kind::Flag, &value);
}

// span_ lets parseArguments demand -o and check --to against --from once all words are read.
void CommandLine::addSpan(SpanOptions& span) {
    span_ = &span;
    addText("-o", span.output);
    addMilliseconds("--from", span.fromMs);
    addMilliseconds("--to", span.toMs);
}

// Returns false after a message that names the command. value is null only for Flag, which ignores
// it.
bool CommandLine::take(const Option& option, const char* value) {
    double number = 0;
    switch (option.kind) {
    case Kind::Speed: {
        const std::string text = value;
        auto& speed = *static_cast<int32_t*>(option.target);
        // Only these three exact spellings are accepted; '1.0' or '0.50' is refused.
        if (text == "0.5") {
            speed = kHalfSpeed;
        } else if (text == "1") {
            speed = kNormalSpeed;
        } else if (text == "2") {
            speed = kDoubleSpeed;
        } else {
            std::fprintf(stderr, "veradin-cli %s: --speed takes 0.5, 1 or 2, not '%s'\n", command_,
                         value);
            return false;
        }
        return true;
    }
    case Kind::Master:
        if (!parseNumber(value, number) || number < 0 || number > 1) {
            std::fprintf(stderr, "veradin-cli %s: --master takes a volume from 0 to 1, not '%s'\n",
                         command_, value);
            return false;
        }
        *static_cast<float*>(option.target) = static_cast<float>(number);
        return true;
    case Kind::Volume: {
        const std::string text = value;
        // Splits at the last '=', so 'a=b=0.5' gives channel 'a=b' with volume 0.5. equals == 0
        // rejects an empty channel, as in '=0.5'.
        const size_t equals = text.rfind('=');
        if (equals == std::string::npos || equals == 0 ||
            !parseNumber(text.c_str() + equals + 1, number) || number < 0 || number > 1) {
            std::fprintf(stderr,
                         "veradin-cli %s: --volume takes CH=V with V from 0 to 1, not '%s'\n",
                         command_, value);
            return false;
        }
        static_cast<std::vector<ChannelSetting>*>(option.target)
            ->push_back({text.substr(0, equals), static_cast<float>(number), false});
        return true;
    }
    case Kind::Mute:
        // A mute stores volume 1 and mute true. The channel text is not checked here.
        static_cast<std::vector<ChannelSetting>*>(option.target)->push_back({value, 1.0f, true});
        return true;
    case Kind::Milliseconds:
        // The 9.2e15 limit keeps the value well inside int64_t before the cast. The cast drops any
        // fraction, so '2.9' stores 2.
        if (!parseNumber(value, number) || number < 0 || number > 9.2e15) {
            std::fprintf(stderr, "veradin-cli %s: %s takes milliseconds, not '%s'\n", command_,
                         option.name.c_str(), value);
            return false;
        }
        *static_cast<int64_t*>(option.target) = static_cast<int64_t>(number);
        return true;
    case Kind::Text:
        *static_cast<const char**>(option.target) = value;
        return true;
    case Kind::Texts:
        static_cast<std::vector<const char*>*>(option.target)->push_back(value);
        return true;
    case Kind::Integer: {
        char* end = nullptr;
        errno = 0;
        const long whole = std::strtol(value, &end, 10);
        // Applies the same whole-text check as parseNumber, then the registered range. With 1..8,
        // '0' and '9' fail and '3' stores 3.
        if (errno != 0 || end == value || *end != '\0' || whole < option.lowest ||
            whole > option.highest) {
            std::fprintf(stderr,
                         "veradin-cli %s: %s takes a whole number from %d to %d, not '%s'\n",
                         command_, option.name.c_str(), option.lowest, option.highest, value);
            return false;
        }
        *static_cast<int*>(option.target) = static_cast<int>(whole);
        return true;
    }
    case Kind::Flag:
        *static_cast<bool*>(option.target) = true;
        return true;
    }
    return false;
}

// --help or -h anywhere wins over everything else, even a malformed argument, and exits with 0. It
// is caught even where it would be an option's value, as in '--log --help'.
bool CommandLine::parse(int argc, char** argv, int& exitCode) {
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage(stdout);
            exitCode = 0;
            return false;
        }
    }
    if (!parseArguments(argc, argv)) {
        printUsage(stderr);
        exitCode = 2;
        return false;
    }
    return true;
}

// Every word from argv[0] on is matched like any other, so argv must hold only the command's own
// arguments.
bool CommandLine::parseArguments(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        const Option* option = nullptr;
        // The loop keeps the last match, so a name registered twice goes to its later
        // registration.
        for (const Option& candidate : options_) {
            if (candidate.name == arg) {
                option = &candidate;
            }
        }
        if (option != nullptr) {
            if (option->kind == Kind::Flag) {
                take(*option, nullptr);
                continue;
            }
            // A non-flag option given as the last word has no value to take.
            if (i + 1 >= argc) {
                std::fprintf(stderr, "veradin-cli %s: %s needs a value\n", command_, arg);
                return false;
            }
            if (!take(*option, argv[++i])) {
                return false;
            }
        } else if (arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "veradin-cli %s: unknown option '%s'\n", command_, arg);
            return false;
        } else if (file_ == nullptr) {
            file_ = arg;
        } else {
            std::fprintf(stderr, "veradin-cli %s: more than one file given ('%s', '%s')\n",
                         command_, file_, arg);
            return false;
        }
    }
    if (file_ == nullptr) {
        std::fprintf(stderr, "veradin-cli %s: no FILE given\n", command_);
        return false;
    }
    // The engine would write nothing to a log it cannot open; say so before
    // anything runs.
    if (engineLog_.file != nullptr) {
        // Append mode creates a missing file without truncating an existing one, so this check
        // leaves its contents alone.
        FILE* log = std::fopen(engineLog_.file, "a");
        if (log == nullptr) {
            std::fprintf(stderr, "veradin-cli %s: cannot write the log '%s': %s\n", command_,
                         engineLog_.file, std::strerror(errno));
            return false;
        }
        std::fclose(log);
    }
    if (span_ != nullptr && span_->output == nullptr) {
        std::fprintf(stderr, "veradin-cli %s: no output given (-o OUT)\n", command_);
        return false;
    }
    // Applies only when --to was given. --from 500 --to 500 fails, and --from 500 --to 501 passes.
    if (span_ != nullptr && span_->toMs >= 0 && span_->toMs <= span_->fromMs) {
        std::fprintf(stderr, "veradin-cli %s: --to must lie after --from\n", command_);
        return false;
    }
    return true;
}

// An index wins over codes and names: '2' picks channel 2 even if another channel's code is '2'.
// The empty check stops '' from reading as index 0. A number out of range, such as '99' among 8
// channels, falls through to the search, which returns the first channel whose code or name equals
// wanted.
int32_t findChannel(const std::string& wanted, uint32_t count,
                    const std::function<const char*(uint32_t)>& code,
                    const std::function<const char*(uint32_t)>& name) {
    char* end = nullptr;
    const long index = std::strtol(wanted.c_str(), &end, 10);
    if (!wanted.empty() && *end == '\0' && index >= 0 && index < static_cast<long>(count)) {
        return static_cast<int32_t>(index);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const char* c = code(i);
        const char* n = name(i);
        if ((c != nullptr && wanted == c) || (n != nullptr && wanted == n)) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}
