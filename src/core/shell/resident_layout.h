#pragma once
// Keeps a view that is built but parked laid out at the size it had when it
// was last active, so resizing the window lays out only the active view.
// The view is framed to `frame(offered)` at its top leading corner.
namespace tavik {

struct ResidentSize {
    double width = 0;
    double height = 0;
    bool operator==(const ResidentSize&) const = default;
};

class ResidentLayout {
public:
    explicit ResidentLayout(bool active = true) : active_(active) {}

    // The content first came on screen, offered `offered`.
    void appeared(ResidentSize offered);
    // Made active or parked; parking keeps the size offered at that moment.
    void setActive(bool active, ResidentSize offered);

    bool active() const { return active_; }
    // The size to lay the content out at, never negative.
    ResidentSize frame(ResidentSize offered) const;

private:
    bool active_;
    bool appeared_ = false;
    bool hasParkedSize_ = false;
    ResidentSize parkedSize_;
};

}  // namespace tavik
