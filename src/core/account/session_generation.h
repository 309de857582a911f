#pragma once
// The process-wide counter by which late sign-in answers notice that the
// account changed while they were on their way: a model remembers the value
// it was made under, and only sign-out moves it on.
#include <cstdint>
#include <mutex>

namespace tavik {

class SessionGeneration {
public:
    static SessionGeneration& shared();

    std::uint64_t current() const;
    bool contains(std::uint64_t value) const { return value == current(); }
    // Adds one (wrapping) and returns the new value.
    std::uint64_t advance();

private:
    mutable std::mutex lock_;
    std::uint64_t value_ = 0;
};

}  // namespace tavik
