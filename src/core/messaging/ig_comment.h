#pragma once
// Comments on the account's posts, reels, stories, ads and lives: recorded
// as an event on the commenting person, who is created when there is none.
// The account's own comments are never recorded.
#include "core/messaging/ig_hooks.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>

namespace tavik {

class Clock;
class IGInbound;
class TavikDB;

class IGComment {
public:
    struct Result {
        bool applied = false;
        std::optional<std::string> note;
    };

    IGComment(TavikDB& db, const Clock& clock, IGInbound& people, std::function<IGHooks()> hooks = &IGHooks::installed)
        : db_(db), clock_(clock), people_(people), hooks_(std::move(hooks)) {}

    Result apply(const std::string& igId, const std::string& senderId, const nlohmann::json& payload);

    // "reel", "story", "ad" or "post" for the media product type; "" else.
    static std::string productType(const std::string& mediaProductType);

private:
    TavikDB& db_;
    const Clock& clock_;
    IGInbound& people_;
    std::function<IGHooks()> hooks_;
};

}  // namespace tavik
