#pragma once
// The external AI connection mode (acting as a tool server for an outside AI
// client over standard input and output) is not offered. When a launch asks
// for it, the process entry writes one line to standard error and ends with
// exit status 78 before any window, database or network work.
//
//   if (auto refusal = ExternalAIGate::check(argc, argv, environ)) {
//       MCPStdio::log(refusal->message);
//       return refusal->exitStatus;
//   }
#include "core/gateway/prompt_tier.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavik {

// What a tool server would act on: the open board of the window.
struct MCPHost {
    std::optional<std::string> canvasId;
};

class MCPServer {
public:
    // The requested ceiling, or nothing when the mode was not requested.
    // `args` include the program path first; `env` looks up a variable.
    static std::optional<PromptTier> requestedCeiling(
        const std::vector<std::string>& args, const std::function<std::optional<std::string>(const std::string&)>& env);
    // The same for this process's own arguments and environment.
    static std::optional<PromptTier> requestedCeiling();

    // The inert server the launch sequence creates and configures; nothing
    // reads it while the mode is refused.
    static MCPServer& shared();

    PromptTier configuredCeiling = PromptTier::read;
    bool initialized = false;
    std::string negotiatedVersion;
    std::string clientLabel = "unknown client";
    bool running = false;
    std::map<std::string, int> counts{{"requests", 0},         {"toolsListed", 0},      {"toolCalls", 0},
                                      {"refusedOutOfTier", 0}, {"refusedForbidden", 0}, {"refusedUnknown", 0}};
    std::function<std::optional<MCPHost>()> host;
    std::set<std::string> cancelled;

private:
    MCPServer() = default;
};

class MCPStdio {
public:
    // "tavik.mcp: " + message + line feed, to standard error in one write.
    static void log(const std::string& message);
    static std::string line(const std::string& message);
};

class ExternalAIGate {
public:
    struct Refusal {
        int exitStatus = 78;
        std::string message = "External AI connections are temporarily unavailable.";
        PromptTier ceiling = PromptTier::read;
    };
    // A refusal when the arguments or the environment ask for the mode.
    static std::optional<Refusal> check(int argc, const char* const* argv, const char* const* envp);
};

}  // namespace tavik
