#pragma once
// The state of the progressive row list, without a screen. In retained mode
// the list shows at most 16 rows on its first frame and then grows by eight
// rows every 16 ms up to its page; a sentinel at the end asks for the next
// page. Rows are keyed by item identity, so the shown count survives data
// refreshes; a new list identity or a memory release starts over.
#include "core/util/delay_scheduler.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

// A bounded trace of the decisions retained lists take (400 lines at most;
// later notes are dropped).
class LazyRowsTrace {
public:
    static constexpr size_t kLimit = 400;
    static void note(const std::optional<std::string>& listID, const std::string& message);
    static std::vector<std::string> lines();
    static void reset();
};

class LazyRowsModel {
public:
    static constexpr int kFirstFrameCap = 16;
    static constexpr int kBatch = 8;
    static constexpr double kBatchInterval = 0.016;

    struct Config {
        bool recycles = false;
        int page = 24;
        std::optional<std::string> listID;
    };

    LazyRowsModel(Config config, DelayScheduler& scheduler);
    ~LazyRowsModel();

    // Told the number of rows shown whenever it changes (and, in recycling
    // mode, the number of items on appearance and when it changes).
    std::function<void(int)> onShown;
    // Told that what the list shows may have changed.
    std::function<void()> changed;

    // Inputs.
    void appear();                                         // the list came on screen
    void setItemCount(int count);                          // reacts to changes
    void setListID(const std::optional<std::string>& id);  // reacts to changes
    void valveReleased();                                  // the memory valve let go of caches
    void sentinelFired();                                  // the footer reached the viewport

    // Outputs.
    int itemCount() const { return count_; }
    int shown() const { return shown_; }
    int revealedCount() const;  // rows on screen now
    int remaining() const;      // rows beyond them
    bool footerVisible() const { return !config_.recycles && remaining() >= 1; }
    int page() const { return config_.page; }
    const std::optional<std::string>& listID() const { return config_.listID; }
    bool recycles() const { return config_.recycles; }

    // Items beyond a shown count, never below 0.
    int more(int shownCount) const;

private:
    void setShown(int value);
    void reveal(int target);
    void step(int target, int token);
    void note(const std::string& message) const;

    Config config_;
    DelayScheduler& scheduler_;
    std::shared_ptr<bool> alive_;
    int count_ = 0;
    int shown_ = 0;
    std::optional<std::string> presentedListID_;
    int revealToken_ = 0;
    bool appeared_ = false;
};

// Decides when the end of a list has been reached.
class SentinelTrigger {
public:
    static constexpr double kSettle = 0.12;

    // `space` false: the footer fires on appearance alone.
    SentinelTrigger(bool hasSpace, double height, std::function<void()> fire, DelayScheduler& scheduler);
    ~SentinelTrigger();

    void setHeight(double height) { height_ = height; }
    // The footer came on screen.
    void appeared();
    // A new measurement of the footer in the viewport: its top edge and height.
    void measured(double minY, double frameHeight);
    double lastY() const { return lastY_; }

private:
    bool hasSpace_;
    double height_;
    std::function<void()> fire_;
    DelayScheduler& scheduler_;
    std::shared_ptr<bool> alive_;
    double lastY_;
};

}  // namespace tavik
