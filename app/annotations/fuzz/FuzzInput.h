#pragma once

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

// One fuzzer input as an open read-only device. Linking it also installs the
// fuzzers' initialisation, which drops every Qt log message: the readers warn
// about most malformed inputs, and writing those would slow fuzzing down.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size);
    QIODevice& device() { return m_device; }

private:
    QByteArray m_bytes;
    QBuffer m_device;
};
