#pragma once
// Two settings from the process environment that tune the launch veil:
// "TAVIK_DREAM_HOLD" keeps the veil up once the launch is ready, and
// "TAVIK_DREAM_SLOW" stretches the veil's exit timings. Read once, when the
// object is made, and never changed afterwards, so any thread may read them.
#include <functional>
#include <optional>
#include <string>

namespace tavik {

class LaunchTuning {
public:
    // Answers an environment variable's value, or none when it is not set.
    using Lookup = std::function<std::optional<std::string>(const std::string& name)>;

    static constexpr const char* kHoldVariable = "TAVIK_DREAM_HOLD";
    static constexpr const char* kSlowVariable = "TAVIK_DREAM_SLOW";
    static constexpr double kMinSlowMo = 1;
    static constexpr double kMaxSlowMo = 40;

    explicit LaunchTuning(const Lookup& environment);

    // The program's tuning, read from the process environment on first use.
    static const LaunchTuning& shared();

    // True exactly when "TAVIK_DREAM_HOLD" is the text "1".
    bool hold() const { return hold_; }
    // "TAVIK_DREAM_SLOW" as a number from 1 to 40. The whole text must be a
    // C-locale number (leading white space makes it unreadable); unreadable,
    // missing and NaN give 1.
    double exitSlowMo() const { return exitSlowMo_; }

private:
    bool hold_ = false;
    double exitSlowMo_ = 1;
};

}  // namespace tavik
