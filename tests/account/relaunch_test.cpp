// The restart: a real program of ours relaunches itself; the new process runs
// the same executable with the same arguments and starts only after the old
// one has exited.
#include "core/account/account_session.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include <unistd.h>

namespace tavik::test {
namespace {

std::vector<nlohmann::json> lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

TEST(Relaunch, TheSameProgramWithTheSameArgumentsAfterTheOldOneExited) {
    TempDir dir;
    const auto record = dir.path() / "record.jsonl";
    const auto planted = dir.path() / "planted";
    const std::vector<std::string> args{"--workspace", "two words  and spaces", R"(it's "quoted" \ too)",
                                        "$(touch " + planted.string() + "); `touch " + planted.string() + "`", ""};
    std::vector<std::string> argv{RELAUNCH_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    auto pid = spawn(argv, environmentWith({{"TAVIK_RELAUNCH_RECORD", record.string()}}));
    ASSERT_EQ(waitExit(pid), 0);
    ASSERT_TRUE(eventually([&] { return lines(record).size() == 2; }, std::chrono::seconds(10)));

    auto runs = lines(record);
    EXPECT_EQ(runs[0]["args"], nlohmann::json(args));
    EXPECT_EQ(runs[1]["args"], nlohmann::json(args));
    EXPECT_EQ(runs[1]["exe"], runs[0]["exe"]);
    EXPECT_NE(runs[1]["pid"], runs[0]["pid"]);
    EXPECT_EQ(runs[1]["oldGone"], true);
    EXPECT_FALSE(std::filesystem::exists(planted)) << "an argument was read as shell text";
}

TEST(Relaunch, TheArgumentsAreAFixedScriptAndPositionalParameters) {
    const char* argv[] = {"tavik", "--a", "b c"};
    AccountSession::setArguments(3, argv);
    auto args = AccountSession::relaunchArguments();
    ASSERT_EQ(args.size(), 8u);
    EXPECT_EQ(args[0], "/bin/sh");
    EXPECT_EQ(args[1], "-c");
    EXPECT_EQ(args[2], AccountSession::kScript);
    EXPECT_EQ(args[3], "tavik-relaunch");
    EXPECT_EQ(args[4], std::to_string(::getpid()));
    EXPECT_EQ(args[5], std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(args[6], "--a");
    EXPECT_EQ(args[7], "b c");
}

}  // namespace
}  // namespace tavik::test
