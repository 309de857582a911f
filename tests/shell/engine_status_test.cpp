#include "core/shell/engine_status.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using tavik::EngineStatus;

namespace {

struct BrainReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::string location;  // a redirect's target, when set
    bool stall = false;    // answer only once released
};

// The outside brain service, played on its real port.
class FakeBrainService {
public:
    bool start() {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            paths_.push_back(request.path);
            auto reply = reply_;
            // Where a redirect would lead: a healthy answer, so following it shows.
            if (request.path != "/brain-status")
                reply = BrainReply{200, "application/json", R"({"ok":true})", "", false};
            if (reply.stall) released_.wait(lock, [this] { return release_; });
            if (!reply.location.empty()) response.set_header("Location", reply.location);
            response.status = reply.status;
            response.set_content(reply.body, reply.contentType);
        });
        if (!server_.bind_to_port("127.0.0.1", EngineStatus::kProbePort)) return false;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
        return true;
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    ~FakeBrainService() { stop(); }

    void answer(BrainReply reply) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
    }
    void releaseStalled() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
    }
    std::vector<std::string> paths() {
        std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    BrainReply reply_;
    std::vector<std::string> paths_;
};

BrainReply brainAnswer(std::string body, int status = 200, std::string contentType = "application/json") {
    BrainReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

}  // namespace

TEST(EngineStatus, ProbeOfTheLocalBrainService) {
    FakeBrainService service;
    if (!service.start()) GTEST_SKIP() << "port 8898 is taken on this machine; the brain probe cannot be tested";

    struct Row {
        BrainReply reply;
        std::optional<std::string> shown;
    };
    auto redirectElsewhere = brainAnswer(R"({"ok":true})", 302);
    redirectElsewhere.location = "/brain-status-elsewhere";
    const std::vector<Row> rows = {
        {brainAnswer(R"({"status":"warming"})"), "Reachable \u2014 warming"},
        {brainAnswer(R"({"ok":true})"), "Reachable and ready."},
        {brainAnswer(R"({"ok":false})"), "Reachable (starting up)."},
        {brainAnswer(R"({"status":"indexing","ok":true})"), "Reachable \u2014 indexing"},
        {brainAnswer(R"({"status":null,"ok":false})"), "Reachable (starting up)."},
        {brainAnswer(R"({"ok":"yes"})"), "Reachable."},
        {brainAnswer("{}"), "Reachable."},
        {brainAnswer(R"({"ok":true})", 503), std::nullopt},
        {brainAnswer(R"([{"ok":true}])"), std::nullopt},
        {brainAnswer("<html><body>It works!</body></html>", 200, "text/html"), std::nullopt},
        {brainAnswer(""), std::nullopt},
        {brainAnswer(R"("ready")"), std::nullopt},
        // Redirects are not followed, even to the same service.
        {redirectElsewhere, std::nullopt},
        // The service's own text becomes one short plain line.
        {brainAnswer(R"({"status":"line one\r\nline two\u0007\u202eevil\tend"})"),
         "Reachable \u2014 line one line two evil end"},
        {brainAnswer(R"({"status":")" + std::string(200, 'x') + R"("})"),
         "Reachable \u2014 " + std::string(80 - 13, 'x') + "\u2026"},
    };
    // A generous wait: on a loaded machine the answer may take longer than
    // the program's own 0.7 s, and that is not what these rows are about.
    for (const auto& row : rows) {
        service.answer(row.reply);
        EXPECT_EQ(EngineStatus::probe(EngineStatus::kProbePort, std::chrono::seconds(10)), row.shown)
            << row.reply.status << " " << row.reply.body;
    }
    for (const auto& path : service.paths()) EXPECT_EQ(path, "/brain-status");
    // Other tests' programs probe the same port while this one serves it.
    EXPECT_GE(service.paths().size(), rows.size());

    // A service that does not answer in time clears the status.
    auto stalled = brainAnswer(R"({"ok":true})");
    stalled.stall = true;
    service.answer(stalled);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(EngineStatus::probe(), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    service.releaseStalled();

    // Nothing listening at all.
    service.stop();
    EXPECT_EQ(EngineStatus::probe(), std::nullopt);
}

TEST(EngineStatus, NoBrainBeforeTheGatewayServedAnAnswer) { EXPECT_FALSE(EngineStatus::brainPresent()); }
