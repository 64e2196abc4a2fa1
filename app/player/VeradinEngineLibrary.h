#pragma once

#include "player/EngineLibrary.h"

// The real engine library, reached through its exported functions.
class VeradinEngineLibrary : public EngineLibrary {
public:
    int initialize(const QByteArray& logFileUtf8) override;
    void shutdown() override;
    QString codeString(int code) const override;
};
