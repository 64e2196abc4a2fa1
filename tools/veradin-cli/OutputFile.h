#pragma once

#include <string>

// An output that appears under its name only when complete: it is written
// under a temporary name in the same directory and renamed by commit(); the
// temporary file is removed when the object goes without a commit (after a
// failure or an interruption).
class OutputFile {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file; false with reason() when the directory
    // cannot take it or the name is a directory.
    bool reserve();
    const std::string& temporaryPath() const { return temporary_; }
    // Gives the temporary file its name; false with reason().
    bool commit();
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string temporary_;
    std::string reason_;
    bool committed_ = false;
};
