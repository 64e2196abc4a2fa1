#pragma once

#include <string>

// An output that appears under its name only when complete: it is written
// under a temporary name in the same directory and renamed by commit(); the
// temporary file is removed when the object goes without a commit (after a
// failure or an interruption). Failures are told on standard error in the
// command's name.
class OutputFile {
public:
    OutputFile(const char* command, std::string path) : command_(command), path_(std::move(path)) {}
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file; false when the directory cannot take it or
    // the name is a directory.
    bool reserve();
    const std::string& temporaryPath() const { return temporary_; }
    const std::string& path() const { return path_; }
    // Gives the temporary file its name.
    bool commit();

private:
    bool fail(const char* reason) const;

    const char* command_;
    std::string path_;
    std::string temporary_;
    bool committed_ = false;
};
