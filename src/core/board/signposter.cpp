#include "core/board/signposter.h"

namespace tavik {

Signposter::Interval::Interval(Signposter& owner, std::string name) : owner_(owner), name_(std::move(name)) {
    owner_.opened(name_);
}

Signposter::Interval::~Interval() { owner_.closed(name_); }

Signposter& Signposter::scene() {
    static Signposter shared;
    return shared;
}

int Signposter::count(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto it = closed_.find(name);
    return it == closed_.end() ? 0 : it->second;
}

int Signposter::open(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto it = open_.find(name);
    return it == open_.end() ? 0 : it->second;
}

void Signposter::opened(const std::string& name) {
    std::lock_guard lock(mutex_);
    ++open_[name];
}

void Signposter::closed(const std::string& name) {
    std::lock_guard lock(mutex_);
    --open_[name];
    ++closed_[name];
}

}  // namespace tavik
