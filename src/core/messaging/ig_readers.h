#pragma once
// The readers the event drain hands each stored webhook event to, one per
// webhook field family. Every reader may be run more than once on the same
// event and must then change nothing.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>

namespace tavik {

class Clock;
class TavikDB;

struct IGReaders {
    // Each answers the remark recorded with the event, or none.
    std::function<std::optional<std::string>(const std::string& senderId, bool outbound, const nlohmann::json& payload,
                                             const std::optional<std::string>& spam)>
        inbound;
    std::function<std::optional<std::string>(const std::string& senderId, const nlohmann::json& payload)> postback;
    std::function<std::optional<std::string>(const std::string& igId, const std::string& senderId,
                                             const nlohmann::json& payload)>
        comment;
    // Each answers how many messages it changed.
    std::function<int(const std::string& field, const std::string& senderId, const nlohmann::json& payload)> receipts;
    std::function<int(const nlohmann::json& payload)> reactions;
    std::function<int(const std::string& externalId)> edits;

    // The readers over `db`; both must outlive every copy of them.
    static IGReaders over(TavikDB& db, const Clock& clock);
    // The program's readers over the workspace database.
    static IGReaders standard();
};

}  // namespace tavik
