#pragma once
// Named intervals around the board's costly steps (a thumbnail decode, a card
// render), for looking at them in a profiler. There is no system signpost
// log here, so an interval only counts itself: the counts let tests see that
// a step ran, and how often, without timing it. Safe from any thread.
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace tavik {

class Signposter {
public:
    // Open while the object lives; counted once it closes.
    class Interval {
    public:
        Interval(Signposter& owner, std::string name);
        ~Interval();
        Interval(const Interval&) = delete;
        Interval& operator=(const Interval&) = delete;

    private:
        Signposter& owner_;
        std::string name_;
    };

    // The board scene's one signposter for the whole process.
    static Signposter& scene();

    [[nodiscard]] Interval interval(std::string_view name) { return Interval(*this, std::string(name)); }
    // Intervals of that name opened and closed so far.
    int count(std::string_view name) const;
    // Intervals of that name open now.
    int open(std::string_view name) const;

private:
    void opened(const std::string& name);
    void closed(const std::string& name);

    mutable std::mutex mutex_;
    std::map<std::string, int, std::less<>> closed_;
    std::map<std::string, int, std::less<>> open_;
};

}  // namespace tavik
