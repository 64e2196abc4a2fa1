#pragma once

#include <QByteArray>
#include <QTemporaryFile>

// Sends the process's standard output to a temporary file from construction
// until finish(), which restores it and returns what was written. One at a
// time, on the thread that owns the test.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    QByteArray finish();

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};
