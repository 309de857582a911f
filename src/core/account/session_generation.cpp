#include "core/account/session_generation.h"

namespace tavik {

SessionGeneration& SessionGeneration::shared() {
    static SessionGeneration instance;
    return instance;
}

std::uint64_t SessionGeneration::current() const {
    std::lock_guard guard(lock_);
    return value_;
}

std::uint64_t SessionGeneration::advance() {
    std::lock_guard guard(lock_);
    return ++value_;  // unsigned: wraps, never traps
}

}  // namespace tavik
