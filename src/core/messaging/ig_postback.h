#pragma once
// Button taps: a recipient tapped a button of a message this system sent.
// The tap becomes an inbound message of kind "button" in the person's
// Instagram thread. A tap never creates a person or a thread.
#include "core/messaging/ig_hooks.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>

namespace tavik {

class Clock;
class TavikDB;

class IGPostback {
public:
    struct Result {
        bool applied = false;
        std::optional<std::string> note;
    };

    IGPostback(TavikDB& db, const Clock& clock, std::function<IGHooks()> hooks = &IGHooks::installed)
        : db_(db), clock_(clock), hooks_(std::move(hooks)) {}

    Result apply(const std::string& senderId, const nlohmann::json& payload);

private:
    TavikDB& db_;
    const Clock& clock_;
    std::function<IGHooks()> hooks_;
};

}  // namespace tavik
