#pragma once
// Seen and delivery receipts: read and delivered stamps on the outbound
// messages of this store. A stamp is only ever filled, never moved, so a
// repeated or late receipt changes nothing.
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tavik {

class Clock;
class TavikDB;

class IGReceipts {
public:
    IGReceipts(TavikDB& db, const Clock& clock) : db_(db), clock_(clock) {}

    // How many outbound messages the receipt stamped.
    int apply(const std::string& field, const std::string& senderId, const nlohmann::json& payload);
    // The message with this Instagram id and every earlier unread outbound
    // message of its thread get read_at.
    int markSeen(const std::string& externalId);
    // Every thread of the person: delivered_at up to `upTo` (seconds).
    int markDelivered(const std::string& person, double upTo);

    // The person holding an Instagram-scoped user id; nothing for "".
    static std::optional<std::string> person(TavikDB& db, const std::string& igsid);

private:
    struct Located {
        std::string thread;
        double sentAt = 0;
    };
    std::optional<Located> locate(const std::string& externalId);
    std::vector<std::string> threads(const std::string& person);
    int stamp(const std::string& thread, double upTo, const std::string& column);

    TavikDB& db_;
    const Clock& clock_;
};

}  // namespace tavik
