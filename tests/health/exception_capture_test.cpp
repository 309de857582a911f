// Fatal failures of real child processes become reports on disk, and the next
// start hands them to product telemetry, which sends them to a loopback
// analytics host.
#include "core/health/exception_capture.h"

#include "support/child_process.h"

#include "telemetry_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace tavik {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Run only as children of the tests below: each installs the capture and dies.
TEST(ExceptionCaptureChild, DISABLED_ThrowsUncaught) {
    ASSERT_TRUE(ExceptionCapture::install());
    // Thrown where nothing catches it; the text must never reach a report.
    std::thread([] { throw std::runtime_error("secret customer text"); }).join();
}

TEST(ExceptionCaptureChild, DISABLED_RaisesSegv) {
    ASSERT_TRUE(ExceptionCapture::install());
    std::raise(SIGSEGV);
}

class ExceptionCaptureTest : public TelemetryTest {
protected:
    fs::path folder() const { return ExceptionCapture::defaultFolder(); }
    std::vector<fs::path> filesIn() const {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder(), ec)) out.push_back(e.path());
        return out;
    }
    // Runs a child that dies and answers the one report it left.
    fs::path crashChild(const std::string& name) {
        EXPECT_EQ(test::runThisTest("ExceptionCaptureChild." + name, test::environmentWith({})), -1)
            << "the child ends by its signal";
        auto files = filesIn();
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? fs::path() : files.front();
    }
    void writeFile(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::vector<json> exceptionsReceived() {
        flushByClock();
        std::vector<json> out;
        for (auto& e : received()) {
            if (e["event"] == "$exception") out.push_back(e);
        }
        return out;
    }
    static constexpr const char* kHandWritten =
        "tavik-exception-report 1\nmechanism signal\ntype SIGBUS\nframe 0x1010\n"
        "map 1000-2000 r-xp 00004000 08:01 77 /opt/tavik/lib/libtavik.so\nend\n";
};

TEST_F(ExceptionCaptureTest, UncaughtExceptionsAndFatalSignalsLeaveAReport) {
    struct Case {
        const char* child;
        const char* type;
        const char* mechanism;
    };
    for (const Case& c : {Case{"DISABLED_ThrowsUncaught", "std::runtime_error", "terminate"},
                          Case{"DISABLED_RaisesSegv", "SIGSEGV", "signal"}}) {
        SCOPED_TRACE(c.child);
        const fs::path report = crashChild(c.child);
        ASSERT_EQ(report.extension(), ".report");
        EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::all, fs::perms::owner_all);
        std::stringstream raw;
        raw << std::ifstream(report).rdbuf();
        EXPECT_EQ(raw.str().find("secret"), std::string::npos);

        auto properties = ExceptionCapture::readReport(report);
        ASSERT_TRUE(properties);
        EXPECT_EQ((*properties)["$exception_level"], "fatal");
        const json& entry = (*properties)["$exception_list"][0];
        EXPECT_EQ(entry["type"], c.type);
        EXPECT_EQ(entry["mechanism"], json({{"handled", false}, {"type", c.mechanism}, {"synthetic", false}}));
        // The frames name this test program (the code that failed) by its file name.
        bool named = false;
        for (const auto& frame : entry["stacktrace"]["frames"]) {
            named = named || frame["filename"] == "tests_health";
            EXPECT_EQ(frame["filename"].get<std::string>().find('/'), std::string::npos) << frame;
        }
        EXPECT_TRUE(named) << entry.dump();
        fs::remove(report);
    }
}

TEST_F(ExceptionCaptureTest, SweepSendsEachReportOnceWithFileNamesOnly) {
    crashChild("DISABLED_ThrowsUncaught");
    ASSERT_TRUE(connect());
    EXPECT_EQ(ExceptionCapture::sweep(telemetry), 1);
    EXPECT_TRUE(filesIn().empty());
    EXPECT_EQ(ExceptionCapture::sweep(telemetry), 0);

    const auto events = exceptionsReceived();
    ASSERT_EQ(events.size(), 1u);
    const json& properties = events[0]["properties"];
    EXPECT_EQ(properties["$exception_level"], "fatal");
    const json& entry = properties["$exception_list"][0];
    EXPECT_EQ(entry["type"], "std::runtime_error");
    EXPECT_FALSE(entry.contains("value"));
    EXPECT_FALSE(entry.contains("message"));
    ASSERT_FALSE(entry["stacktrace"]["frames"].empty());
    for (const auto& frame : entry["stacktrace"]["frames"]) {
        EXPECT_EQ(frame["filename"].get<std::string>().find('/'), std::string::npos) << frame;
    }
    EXPECT_EQ(events[0].dump().find("secret"), std::string::npos);
    // The common properties come with it, as with every event.
    EXPECT_EQ(properties["workspace_id"], kWorkspace);
}

TEST_F(ExceptionCaptureTest, HandWrittenReportGivesModuleOffsets) {
    const fs::path report = folder() / "exception-a-1.report";
    writeFile(report, kHandWritten);
    auto properties = ExceptionCapture::readReport(report);
    ASSERT_TRUE(properties);
    EXPECT_EQ((*properties)["$exception_list"][0]["stacktrace"]["frames"],
              json::array({{{"filename", "libtavik.so"}, {"module_offset", "0x4010"}, {"platform", "native"}}}));

    // Cut short, foreign or oversized: not a report.
    for (const std::string& text : {std::string(kHandWritten).substr(0, 60), std::string("hello\nend\n"),
                                    std::string("tavik-exception-report 1\nmechanism guess\nend\n")}) {
        writeFile(report, text);
        EXPECT_FALSE(ExceptionCapture::readReport(report)) << text;
    }
    writeFile(report, std::string(kHandWritten) + std::string(2 << 20, '#'));
    EXPECT_FALSE(ExceptionCapture::readReport(report));
}

TEST_F(ExceptionCaptureTest, WhileTelemetryIsOffReportsAreDeletedUnsent) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const std::vector<Case> cases = {
        {"never connected", [] {}},
        {"test-only mode",
         [&] {
             TestMode::shared().setOn(true);
             connect();
         }},
        {"switched off",
         [&] {
             ASSERT_TRUE(connect());
             telemetry.setDisabled(true);
         }},
        {"not enabled for the account",
         [&] {
             answer["enabled"] = false;
             gateway.on("/analytics/product-config", test::Reply::json(answer));
             connect();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(folder() / "exception-a-1.report", kHandWritten);
        c.prepare();
        EXPECT_FALSE(telemetry.ready());
        EXPECT_EQ(ExceptionCapture::sweep(telemetry), 0);
        EXPECT_TRUE(filesIn().empty());
        telemetry.stop();
        telemetry.setDisabled(false);
        TestMode::shared().setOn(false);
    }
    answer["enabled"] = true;
    gateway.on("/analytics/product-config", test::Reply::json(answer));
    ASSERT_TRUE(connect());
    EXPECT_TRUE(exceptionsReceived().empty());
}

TEST_F(ExceptionCaptureTest, ReportsWaitWhileTelemetryConnectsAndUnfinishedOnesAreCleared) {
    writeFile(folder() / "exception-a-1.report", kHandWritten);
    // A report whose writer died half way; and one a live process is writing.
    writeFile(folder() / "exception-b-999999999.part", "tavik-exception-report 1\nmech");
    const fs::path writing = folder() / ("exception-c-" + std::to_string(getppid()) + ".part");
    writeFile(writing, "tavik-exception-report 1\n");

    gateway.on("/analytics/product-config", test::Reply::json(answer).after(300ms));
    auto pending = std::async(std::launch::async, [&] { return connect(); });
    ASSERT_TRUE(gateway.waitForRequests(1, 5s));
    EXPECT_EQ(ExceptionCapture::sweep(telemetry), 0);
    EXPECT_EQ(filesIn().size(), 3u);
    ASSERT_TRUE(pending.get());

    EXPECT_EQ(ExceptionCapture::sweep(telemetry), 1);
    EXPECT_EQ(filesIn(), std::vector<fs::path>{writing});
    const auto events = exceptionsReceived();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["properties"]["$exception_list"][0]["type"], "SIGBUS");
}

}  // namespace tavik
