#pragma once
// The roster's gateway calls: the request runs off the main thread through
// the one gateway call, and its outcome comes back on the main thread, only
// while the caller's guard lives. A failure arrives as the text the user
// sees: the gateway's message without its leading HTTP status.
#include "core/util/main_thread.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

namespace tavik {

class TeamGateway {
public:
    // `answer` is null on failure, and `failure` then holds the text.
    using Reply = std::function<void(const nlohmann::json* answer, const std::string& failure)>;

    static void post(const PostGuard& guard, const std::string& path, const nlohmann::json& body, Reply reply);
};

}  // namespace tavik
