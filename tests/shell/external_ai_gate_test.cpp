#include "core/shell/external_ai_gate.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

extern char** environ;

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

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

std::string drain(int fd) {
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// Starts the stand-in process entry with arguments and environment.
Run run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> argStore{EXTERNAL_AI_GATE_PROBE};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("TAVIK_MCP", 0) != 0 && entry.rfind("TAVIK_HOME=", 0) != 0) envStore.push_back(entry);
    }
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = 0;
    Run result;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    EXPECT_EQ(rc, 0);
    result.out = drain(out[0]);
    result.err = drain(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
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
        std::vector<std::string> env;
        bool refused;
    };
    const std::vector<Case> cases{
        {{"--mcp"}, {}, true},
        {{"--mcp=write"}, {}, true},
        {{}, {"TAVIK_MCP=True"}, true},
        {{}, {"TAVIK_MCP_TIER="}, true},
        {{"--mcp-tier=write"}, {}, false},
    };
    for (const auto& c : cases) {
        tavik::test::TempDir home;
        auto env = c.env;
        env.push_back("TAVIK_HOME=" + home.path().string());
        auto r = run(c.args, env);
        SCOPED_TRACE(c.args.empty() ? c.env.at(0) : c.args.at(0));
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
