#pragma once
// How long the gateway clients wait and how much they take. Each wait is the
// longest stretch without data (connection included); tests shorten them.
#include <chrono>
#include <cstddef>

namespace tavik {

// Which of the waits below a request uses.
enum class GatewayWait { call, text, watch, stream, usage, account };

struct GatewayLimits {
    std::chrono::milliseconds call{std::chrono::seconds(120)};    // the gateway call
    std::chrono::milliseconds text{std::chrono::seconds(90)};     // one-shot AI text
    std::chrono::milliseconds watch{std::chrono::seconds(300)};   // AI image reading
    std::chrono::milliseconds stream{std::chrono::seconds(120)};  // streamed AI answer
    std::chrono::milliseconds usage{std::chrono::seconds(15)};    // AI allowance
    std::chrono::milliseconds account{std::chrono::seconds(30)};  // sign-in posts
    // Largest answer body taken from the gateway.
    std::size_t maxAnswerBytes = 64u * 1024u * 1024u;

    std::chrono::milliseconds of(GatewayWait wait) const;

    static GatewayLimits current();
    static void set(const GatewayLimits& limits);
};

}  // namespace tavik
