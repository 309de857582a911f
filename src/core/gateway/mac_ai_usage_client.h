#pragma once
// Asks the gateway for the workspace's AI allowance and turns it into the
// usage notice, and names the identity an allowance belongs to so the notice
// store can tell answers for different accounts or roles apart.
//
// Unlike the gateway call its request is HTTPS only (the token is never sent
// to a plain-HTTP gateway, not even a local one), waits 15 s, carries the
// token as a bearer header and fails with `UrlError` codes.
#include "core/gateway/ai_usage_notice.h"
#include "core/gateway/ai_usage_notice_store.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace tavik {

class MacAIUsageClient {
public:
    // "<access identity>|<role>", or empty when there is nothing to fetch (an
    // owner acting as owner, no saved session, no token). Read afresh.
    static std::string identity();

    // The notice to show, or nothing. Blocks; throws `UrlError`
    // (userAuthenticationRequired, badURL, badServerResponse,
    // cannotParseResponse, or the transport's), a decoding `Error`, or a body
    // serialisation `Error`.
    static std::optional<AIUsageNotice> fetch(std::stop_token stop = {});

    // The notice store's fetch: runs `fetch` off the main thread and hands the
    // outcome back through `MainThread::post`.
    static AIUsageNoticeStore::Fetch backgroundFetch();

    // Whether a saved account session exists on this machine. The account
    // session layer installs its check; until then there is none.
    static void installSessionCheck(std::function<bool()> check);

    // The access identity and the current user's role, by the one rule of
    // `AccountRole`.
    static std::string accessIdentity();
    static std::string role();
};

}  // namespace tavik
