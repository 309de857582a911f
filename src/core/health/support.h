#pragma once
// The support requests the signed-in user sent from the program earlier, with
// their conversations, for the support page of the settings window. Read
// only: new requests go by e-mail.
//
// The request goes to its own fixed address, "/support/pull" on the maker's
// API host (an instance may be given another, as tests do), not to the gateway
// base address; the token travels in the body, so only over HTTPS (or to this
// machine itself).
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tavik {

class Support {
public:
    static constexpr const char* kErrorDomain = "tavik.support";

    struct Ticket {
        struct Message {
            std::string from;  // "owner" marks the support team's messages
            std::string body;
            double at = 0;
            std::optional<bool> autoSent;  // JSON key "auto"
            bool operator==(const Message&) const = default;
        };
        std::string id;
        std::string email;
        std::string name;
        std::string subject;
        std::string status;
        std::string priority;
        std::vector<std::string> tags;
        double createdAt = 0;
        double updatedAt = 0;
        std::vector<Message> messages;
        std::optional<std::string> draft;
        std::string version;
        std::string os;
        bool operator==(const Ticket&) const = default;
    };

    struct Options {
        std::string address;  // empty: `url()`
    };

    static Support& shared();
    explicit Support(Options options);

    // The signed-in user's tickets in the service's order; empty when nobody
    // is signed in. A failed request throws `tavik::Error` (a transport
    // failure as `UrlError`), so the support page can tell it from an empty
    // history. Blocks: not for the main thread.
    std::vector<Ticket> tickets() const;
    // The program's: `shared().tickets()`.
    static std::vector<Ticket> mine();

    // The service's fixed address.
    static std::string url();

private:
    Options options_;
};

// The service's JSON: every field required except "draft" and "auto"; a value
// of the wrong type fails the whole answer (nlohmann::json::exception).
void from_json(const nlohmann::json& j, Support::Ticket::Message& m);
void to_json(nlohmann::json& j, const Support::Ticket::Message& m);
void from_json(const nlohmann::json& j, Support::Ticket& t);
void to_json(nlohmann::json& j, const Support::Ticket& t);

}  // namespace tavik
