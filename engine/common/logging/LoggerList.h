#pragma once

#include "logging/LoggerBase.h"

namespace Veradin {

// The registered loggers, in registration order. Changed only while no other
// engine call runs (initialisation and shutdown), so it takes no lock.
class LoggerList {
public:
    static void add(LoggerBase* logger);
    static void remove(LoggerBase* logger);
    static LoggerBase* first() { return head_; }
    static LoggerBase* next(const LoggerBase* logger) { return logger->next_; }

private:
    static LoggerBase* head_;
    static LoggerBase* tail_;
};

} // namespace Veradin
