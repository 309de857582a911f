#include "core/shell/external_ai_gate.h"

#include "core/util/ascii.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace tavik {
namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::optional<std::string> lookup(const char* const* envp, const std::string& name) {
    if (!envp) return std::nullopt;
    for (auto* p = envp; *p; ++p) {
        const char* entry = *p;
        if (std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=')
            return std::string(entry + name.size() + 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<PromptTier> MCPServer::requestedCeiling(
    const std::vector<std::string>& args, const std::function<std::optional<std::string>(const std::string&)>& env) {
    bool requested = false;
    std::optional<std::string> tier;
    for (const auto& arg : args) {
        if (arg == "--mcp") {
            requested = true;
        } else if (startsWith(arg, "--mcp=")) {
            tier = arg.substr(6);
            requested = true;
        } else if (startsWith(arg, "--mcp-tier=")) {
            tier = arg.substr(11);
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--mcp-tier") continue;
        if (i + 1 < args.size()) tier = args[i + 1];
        break;
    }
    if (auto flag = env("TAVIK_MCP"); flag && (*flag == "1" || asciiLower(*flag) == "true")) requested = true;
    if (auto envTier = env("TAVIK_MCP_TIER")) {
        tier = *envTier;
        requested = true;
    }
    if (!requested) return std::nullopt;
    if (tier && asciiLower(*tier) == "write") return PromptTier::write;
    return PromptTier::read;
}

std::optional<PromptTier> MCPServer::requestedCeiling() {
    std::vector<std::string> args;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < all.size()) {
        auto end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return requestedCeiling(args, [](const std::string& name) { return lookup(environ, name); });
}

MCPServer& MCPServer::shared() {
    static MCPServer server;
    return server;
}

std::string MCPStdio::line(const std::string& message) { return "tavik.mcp: " + message + "\n"; }

void MCPStdio::log(const std::string& message) {
    auto text = line(message);
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        auto n = ::write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::optional<ExternalAIGate::Refusal> ExternalAIGate::check(int argc, const char* const* argv,
                                                             const char* const* envp) {
    std::vector<std::string> args;
    for (int i = 0; i < argc && argv && argv[i]; ++i) args.emplace_back(argv[i]);
    auto ceiling = MCPServer::requestedCeiling(args, [envp](const std::string& name) { return lookup(envp, name); });
    if (!ceiling) return std::nullopt;
    Refusal refusal;
    refusal.ceiling = *ceiling;
    return refusal;
}

}  // namespace tavik
