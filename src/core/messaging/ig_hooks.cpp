#include "core/messaging/ig_hooks.h"

#include "core/messaging/ig_reader_notes.h"
#include "core/util/locked.h"

#include <algorithm>

namespace tavik {
namespace {

Locked<IGHooks>& installedIGHooks() {
    static Locked<IGHooks> hooks;
    return hooks;
}

}  // namespace

IGHooks IGHooks::installed() { return installedIGHooks().get(); }

void IGHooks::install(IGHooks hooks) { installedIGHooks().set(std::move(hooks)); }

void IGSkipped::add(const std::string& step) {
    if (std::find(steps_.begin(), steps_.end(), step) == steps_.end()) steps_.push_back(step);
}

std::optional<std::string> IGSkipped::onto(std::optional<std::string> note) const {
    if (steps_.empty()) return note;
    std::string tail(IGReaderNotes::kSkippedPrefix);
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (i) tail += ", ";
        tail += steps_[i];
    }
    return note ? *note + "; " + tail : tail;
}

}  // namespace tavik
