/*
 * Redirects descriptor 1 into a temporary file with dup2, flushing C stdio at each switch;
 * finish() restores the saved descriptor once, then rereads the file.
 */
#include "StdoutCapture.h"

#include <cstdio>
#include <unistd.h>

StdoutCapture::StdoutCapture() {
    m_file.open();
    std::fflush(stdout);
    m_saved = dup(STDOUT_FILENO);
    dup2(m_file.handle(), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() {
    finish();
}

QByteArray StdoutCapture::finish() {
    if (m_saved < 0) {
        return QByteArray();
    }
    std::fflush(stdout);
    dup2(m_saved, STDOUT_FILENO);
    close(m_saved);
    m_saved = -1;
    m_file.seek(0);
    return m_file.readAll();
}
