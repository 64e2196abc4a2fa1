/*
 * Wraps the fuzzer's bytes in a read-only QBuffer and silences Qt logging before the first input.
 */
#include "FuzzInput.h"

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler(dropMessage);
    return 0;
}

// m_bytes is declared before m_device, so it exists before the buffer points at it.
FuzzInput::FuzzInput(const uint8_t* data, size_t size)
    : m_bytes(reinterpret_cast<const char*>(data), static_cast<int>(size)), m_device(&m_bytes) {
    m_device.open(QIODevice::ReadOnly);
}
