#pragma once
// The account model's one way to the gateway's sign-in endpoints. Unlike the
// gateway call it carries no credential (sign-in comes before there is one),
// adds nothing to the body and waits at most 30 seconds.
//
// Errors in the domain "tavik.account": code 1 "gateway not configured" (no
// base address, not a URL, or plain http to anything but this machine: the
// body holds sign-in codes and verifiers); any status but 200 gives the status
// as the code and the gateway's "error" text, else "http <status>", as the
// message. A body that cannot be written and transport failures pass through
// (domains "tavik.json" and "tavik.url").
#include <nlohmann/json_fwd.hpp>

#include <stop_token>
#include <string>

namespace tavik {

class AccountPost {
public:
    static constexpr const char* kErrorDomain = "tavik.account";

    // Blocks the calling thread; the account model runs it off the main thread
    // and hands the answer back.
    static nlohmann::json post(const std::string& path, const nlohmann::json& body, std::stop_token stop = {});
};

}  // namespace tavik
