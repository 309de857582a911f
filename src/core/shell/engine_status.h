#pragma once
// Whether the AI engine answers, and whether a local brain service runs on
// this machine. The service is an outside program that is only probed: a
// plain GET of "/brain-status" on 127.0.0.1, port 8898, answered with a JSON
// object. Its answer becomes one short line of plain text for the window.
#include <chrono>
#include <optional>
#include <string>

namespace tavik {

class EngineStatus {
public:
    static constexpr int kProbePort = 8898;
    static constexpr std::chrono::milliseconds kProbeTimeout{700};
    // The longest status text shown; a longer one ends in an ellipsis.
    static constexpr std::size_t kMaxStatusCharacters = 80;

    // True exactly when the gateway served the latest AI answer.
    static bool brainPresent();

    // Blocks the calling thread (never the main thread) for at most about
    // `timeout`. Nothing when no service answered usefully: no connection, a
    // transfer error, a status other than 200, an empty body, or a body that
    // is not a JSON object. Only the loopback address is contacted and
    // redirects are not followed.
    static std::optional<std::string> probe(int port = kProbePort, std::chrono::milliseconds timeout = kProbeTimeout);

    // The status text for an answer: "Reachable — <status>" for a text
    // "status", else "Reachable and ready." or "Reachable (starting up)." for
    // a Boolean "ok", else "Reachable.".
    static std::optional<std::string> statusText(long httpStatus, const std::string& body);
};

}  // namespace tavik
