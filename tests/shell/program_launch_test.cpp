// The real program, started as a user would start it: it opens its window,
// lifts the launch veil, creates the workspace database, takes the links of
// a second start and quits cleanly on SIGTERM.
#ifdef TAVIK_PROGRAM
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tavik;
namespace fs = std::filesystem;

namespace {

std::string readWhole(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes `message` to the running program's link socket the way a foreign
// local process could.
void sendRaw(const fs::path& socketPath, const std::string& message) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::size_t sent = 0;
    while (sent < message.size()) {
        const auto n = ::write(fd, message.data() + sent, message.size() - sent);
        if (n <= 0) break;
        sent += std::size_t(n);
    }
    ::close(fd);
}

struct ProgramHome {
    test::TempDir dir;
    fs::path home = dir.path() / "tavik";
    std::vector<std::string> env = test::environmentWith({
        {"TAVIK_HOME", home.string()},
        {"HOME", (dir.path() / "home").string()},
        {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
        {"XDG_DATA_HOME", (dir.path() / "data").string()},
        {"QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen"},
    });
    fs::path out = dir.path() / "out.txt";
    fs::path err = dir.path() / "err.txt";

    pid_t start(const std::vector<std::string>& arguments) {
        std::string command = "exec \"$0\"";
        for (std::size_t i = 0; i < arguments.size(); ++i) command += " \"$" + std::to_string(i + 1) + "\"";
        command += " >" + out.string() + " 2>" + err.string();
        std::vector<std::string> argv{"sh", "-c", command, TAVIK_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return test::spawn(argv, env);
    }
    std::string said() const { return readWhole(out); }
};

}  // namespace

TEST(ProgramLaunchTest, OpensTakesHandedOverLinksAndQuitsCleanly) {
    ProgramHome p;
    fs::create_directories(p.dir.path() / "home");
    const pid_t first = p.start({"-tavik.section", "team"});
    ASSERT_TRUE(test::eventually([&] { return p.said().find("tavik.native: workspace shown") != std::string::npos; },
                                 std::chrono::seconds(90)))
        << p.said() << readWhole(p.err);
    bool database = false;
    for (const auto& entry : fs::recursive_directory_iterator(p.home)) {
        if (entry.path().filename() == "tavik.sqlite") database = true;
    }
    EXPECT_TRUE(database);

    // A second start hands its link over and ends at once.
    const auto second = test::runCaptured({TAVIK_PROGRAM, "tavik-widget://open?room=inbox"}, p.env);
    EXPECT_EQ(second.status, 0) << second.err;
    ASSERT_TRUE(
        test::eventually([&] { return p.said().find("tavik-widget -> widgets not available") != std::string::npos; },
                         std::chrono::seconds(30)))
        << p.said();

    // Another scheme, and a message over the cap, change nothing; a sign-in
    // link sent after them is the next thing the program reports.
    const fs::path socketPath = p.home / "run" / "links.sock";
    sendRaw(socketPath, "https://example.com/\nfile:///etc/passwd\n");
    sendRaw(socketPath, "tavik-widget://" + std::string(9000, 'a') + "\n");
    sendRaw(socketPath, "tavik-native://apple?state=x\n");
    ASSERT_TRUE(
        test::eventually([&] { return p.said().find("tavik-native -> no sign-in waiting") != std::string::npos; },
                         std::chrono::seconds(30)))
        << p.said();
    const std::string said = p.said();
    EXPECT_EQ(said.find("https"), std::string::npos);
    EXPECT_EQ(said.find("file"), std::string::npos);
    std::size_t widgetLines = 0;
    for (std::size_t at = said.find("tavik-widget ->"); at != std::string::npos;
         at = said.find("tavik-widget ->", at + 1))
        ++widgetLines;
    EXPECT_EQ(widgetLines, 1u);

    ::kill(first, SIGTERM);
    EXPECT_EQ(test::waitExit(first), 0) << readWhole(p.err);
}

TEST(ProgramLaunchTest, TheInboxListSwitchInThePreferencesGivesTheTableAtTheNextStart) {
    ProgramHome p;
    fs::create_directories(p.dir.path() / "home");
    fs::create_directories(p.home / "config");
    std::ofstream(p.home / "config" / "com.tavikapp.mac.json") << R"({"tavik.appkit.inboxList": true})";
    const pid_t program = p.start({"-tavik.section", "inbox"});
    ASSERT_TRUE(test::eventually([&] { return p.said().find("tavik.native: workspace shown") != std::string::npos; },
                                 std::chrono::seconds(90)))
        << p.said() << readWhole(p.err);
    EXPECT_TRUE(test::eventually(
        [&] {
            return readWhole(p.err).find("tavik.native: the inbox list always uses the table") != std::string::npos;
        },
        std::chrono::seconds(30)))
        << readWhole(p.err);
    ::kill(program, SIGTERM);
    EXPECT_EQ(test::waitExit(program), 0) << readWhole(p.err);
}

#endif  // TAVIK_PROGRAM
