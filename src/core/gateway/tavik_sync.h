#pragma once
// The one JSON call through which every feature reaches the gateway: post a
// JSON object to a path under the gateway base address as the account signed
// in on this machine, and get the answer object back.
//
// Failures are thrown:
// - `Error` in the domain "TavikSync": code 1 "gateway not configured" (no
//   base address, an address that is not a URL, or one that would carry the
//   token in the clear: plain http is accepted only to this machine itself);
//   code 2 when no account is signed in; otherwise the HTTP status as the code
//   and "<status> <gateway's error text or 'sync failed'>" as the message.
// - `UrlError` when no answer arrived (including a stop request), and an error
//   in the domain "tavik.json" when the body cannot be written; then nothing
//   was sent.
//
// Blocks the calling thread (never the main thread); any number of calls may
// run at once. Keeps no state: the address, token and device id are read
// afresh on every call.
#include <nlohmann/json_fwd.hpp>

#include <stop_token>
#include <string>

namespace tavik {

class TavikSync {
public:
    static constexpr const char* kErrorDomain = "TavikSync";

    // What features call. `authorizationHeader` sends the token as
    // "Authorization: Bearer" instead of in the body (device registration).
    static nlohmann::json callGateway(const std::string& path, const nlohmann::json& body,
                                      bool authorizationHeader = false, std::stop_token stop = {});
    // The same call, for the corpus sync.
    static nlohmann::json call(const std::string& path, const nlohmann::json& body, bool authorizationHeader = false,
                               std::stop_token stop = {});

    // Whether the background corpus sync may run: false for a member of
    // another owner's team, or without a token or a gateway address.
    static bool canSync();

    // When the workspace last saw activity worth syncing soon (events pulled
    // and applied, a local change noted), in seconds since 1970; 0 until the
    // first. Background schedules pace themselves by it. Any thread.
    static void noteActivity(double now);
    static double lastActivityAt();
};

}  // namespace tavik
