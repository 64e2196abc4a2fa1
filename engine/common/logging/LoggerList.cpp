/*
 * Keeps the registered loggers in an intrusive doubly linked list threaded through each logger's
 * previous_ and next_ fields. Loggers are appended at the tail and can be unlinked from anywhere
 * in constant time. A logger counts as registered when it is the head or has a previous logger.
 */
#include "logging/LoggerList.h"

namespace Veradin {

LoggerBase* LoggerList::head_ = nullptr;
LoggerBase* LoggerList::tail_ = nullptr;

void LoggerList::add(LoggerBase* logger) {
    // Adding a logger twice would corrupt the links.
    if (logger == nullptr || logger == head_ || logger->previous_ != nullptr) {
        // A lone registered logger is the head with a null previous_, so the head test is what
        // catches it.
        return;
    }
    logger->next_ = nullptr;
    logger->previous_ = tail_;
    if (tail_ != nullptr) {
        tail_->next_ = logger;
    } else {
        head_ = logger;
    }
    tail_ = logger;
}

void LoggerList::remove(LoggerBase* logger) {
    // A logger that is neither the head nor linked to a previous logger is not registered and is
    // ignored.
    if (logger == nullptr || (logger != head_ && logger->previous_ == nullptr)) {
        return;
    }
    if (logger->previous_ != nullptr) {
        logger->previous_->next_ = logger->next_;
    } else {
        head_ = logger->next_;
    }
    if (logger->next_ != nullptr) {
        logger->next_->previous_ = logger->previous_;
    } else {
        tail_ = logger->previous_;
    }
    // The links are cleared so the logger reads as unregistered and can be added again.
    logger->previous_ = nullptr;
    logger->next_ = nullptr;
}

} // namespace Veradin
