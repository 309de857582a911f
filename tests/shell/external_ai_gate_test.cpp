#include "core/shell/external_ai_gate.h"

#include "support/child_process.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

using tavik::MCPServer;
using tavik::PromptTier;

namespace {

std::optional<PromptTier> ceiling(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), "/usr/bin/tavik");
    return MCPServer::requestedCeiling(args, [&](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    });
}

// Starts the stand-in process entry with arguments and environment changes;
// the test's own TAVIK_MCP, TAVIK_MCP_TIER and TAVIK_HOME never reach it.
tavik::test::Captured run(const std::vector<std::string>& args, std::map<std::string, std::optional<std::string>> env) {
    std::vector<std::string> argv{EXTERNAL_AI_GATE_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    for (const char* name : {"TAVIK_MCP", "TAVIK_MCP_TIER", "TAVIK_HOME"}) env.try_emplace(name, std::nullopt);
    return tavik::test::runCaptured(argv, tavik::test::environmentWith(env));
}

}  // namespace

TEST(ExternalAIGate, RequestedCeiling) {
    EXPECT_FALSE(ceiling({}));
    EXPECT_EQ(ceiling({"--mcp"}), PromptTier::read);
    EXPECT_EQ(ceiling({"--mcp=WRITE"}), PromptTier::write);
    EXPECT_EQ(ceiling({"--mcp="}), PromptTier::read);
    EXPECT_EQ(ceiling({"--mcp", "--mcp-tier", "write"}), PromptTier::write);
    EXPECT_FALSE(ceiling({"--mcp-tier", "write"}));
    EXPECT_FALSE(ceiling({"--mcp-tier=write"}));
    EXPECT_EQ(ceiling({"--mcp=write", "--mcp-tier", "read"}), PromptTier::read);
    EXPECT_EQ(ceiling({"--mcp", "--mcp-tier"}), PromptTier::read);
    EXPECT_EQ(ceiling({"--mcp", "--mcp-tier", "--mcp-tier=write"}), PromptTier::read);
    EXPECT_EQ(ceiling({"--mcp", "--mcp-tier=write"}), PromptTier::write);
    EXPECT_EQ(ceiling({"--mcp", "--mcp-tier=bogus"}), PromptTier::read);
    EXPECT_FALSE(ceiling({}, {{"TAVIK_MCP", "yes"}}));
    EXPECT_EQ(ceiling({}, {{"TAVIK_MCP", "TRUE"}}), PromptTier::read);
    EXPECT_EQ(ceiling({}, {{"TAVIK_MCP", "1"}}), PromptTier::read);
    EXPECT_EQ(ceiling({}, {{"TAVIK_MCP_TIER", "write"}}), PromptTier::write);
    EXPECT_EQ(ceiling({}, {{"TAVIK_MCP_TIER", ""}}), PromptTier::read);
    EXPECT_EQ(ceiling({"--mcp=write"}, {{"TAVIK_MCP_TIER", "read"}}), PromptTier::read);
    EXPECT_EQ(tavik::MCPStdio::line("x"), "tavik.mcp: x\n");
}

TEST(ExternalAIGate, ARequestEndsTheProcessWith78BeforeAnythingIsTouched) {
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::optional<std::string>> env;
        bool refused;
    };
    const std::vector<Case> cases{
        {{"--mcp"}, {}, true},
        {{"--mcp=write"}, {}, true},
        {{}, {{"TAVIK_MCP", "True"}}, true},
        {{}, {{"TAVIK_MCP_TIER", ""}}, true},
        {{"--mcp-tier=write"}, {}, false},
    };
    for (const auto& c : cases) {
        tavik::test::TempDir home;
        auto env = c.env;
        env["TAVIK_HOME"] = home.path().string();
        auto r = run(c.args, env);
        SCOPED_TRACE(c.args.empty() ? c.env.begin()->first : c.args.at(0));
        bool empty = std::filesystem::is_empty(home.path());
        if (c.refused) {
            EXPECT_EQ(r.status, 78);
            EXPECT_EQ(r.err, "tavik.mcp: External AI connections are temporarily unavailable.\n");
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(empty);
        } else {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_FALSE(empty);
        }
    }
}
