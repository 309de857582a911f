#include "core/leads/summary_engine.h"

#include "core/gateway/tavik_sync.h"
#include "core/leads/assistant_run_guard.h"
#include "core/leads/private_leads.h"
#include "core/messaging/inbox_model.h"
#include "core/sync/os_mirror.h"

#include <nlohmann/json.hpp>

#include <thread>
#include <utility>

namespace tavik {

struct SummaryEngine::Run {
    std::string person;
    // Taken as the request leaves: the account then, and the lead to watch.
    AssistantRunGuard guard;
    std::function<void(std::optional<ChatSummary>)> done;
    std::stop_source stop;
};

namespace {

double numberOr0(const nlohmann::json& answer, const char* key) {
    const auto it = answer.find(key);
    return it != answer.end() && it->is_number() ? it->get<double>() : 0;
}

std::int64_t integerOr0(const nlohmann::json& answer, const char* key) {
    const auto it = answer.find(key);
    if (it == answer.end()) return 0;
    if (it->is_number_unsigned()) return static_cast<std::int64_t>(it->get<std::uint64_t>());
    if (it->is_number_integer()) return it->get<std::int64_t>();
    return 0;
}

// The read in the answer with the answer's provenance; none when the answer
// has no string "body" holding a read.
std::optional<ChatSummary> readOf(const nlohmann::json& answer) {
    if (!answer.is_object()) return std::nullopt;
    const auto body = answer.find("body");
    if (body == answer.end() || !body->is_string()) return std::nullopt;
    auto read = ChatSummary::decode(body->get_ref<const std::string&>());
    if (!read) return std::nullopt;
    read->sourceCount = integerOr0(answer, "sourceCount");
    // Present even when the answer leaves it out: the read was just made.
    read->sourceLastAt = numberOr0(answer, "sourceLastAt");
    read->generatedAt = numberOr0(answer, "generatedAt");
    return read;
}

}  // namespace

SummaryEngine& SummaryEngine::shared() {
    // Lives as long as the process: views of any lead hold on to it.
    static auto* engine = new SummaryEngine();
    return *engine;
}

SummaryEngine::SummaryEngine(Env env) : env_(std::move(env)) {
    if (!env_.runTask) env_.runTask = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
    if (!env_.pullMirror) {
        env_.pullMirror = [] {
            try {
                OSMirror::shared().pullLive();
            } catch (...) {
                // The pull only hurries the stored row along; the read is in hand.
            }
        };
    }
    if (!env_.reloadInbox) {
        env_.reloadInbox = [] {
            if (auto* inbox = InboxModel::live()) inbox->reload(false);
        };
    }
}

SummaryEngine::~SummaryEngine() {
    for (auto& [person, run] : runs_) run->stop.request_stop();
}

void SummaryEngine::setRunTask(RunTask runTask) {
    if (runTask) env_.runTask = std::move(runTask);
}

LeadEnv SummaryEngine::leads() const { return env_.leads ? *env_.leads : LeadEnv::app(); }

void SummaryEngine::generate(const std::string& person, const std::string& /*stage*/,
                             const std::vector<std::string>& /*tags*/,
                             std::function<void(std::optional<ChatSummary>)> done) {
    if (person.empty() || running_.count(person) || PrivateLeads::isPrivate(person, leads())) {
        if (done) done(std::nullopt);
        return;
    }
    auto run = std::make_shared<Run>(Run{person, AssistantRunGuard(person, leads()), std::move(done), {}});
    runs_[person] = run;
    running_.insert(person);
    lastError_.reset();
    changed_.notify();

    env_.runTask([this, alive = alive_.watch(), run, stop = run->stop.get_token()] {
        std::optional<nlohmann::json> answer;
        try {
            answer = TavikSync::callGateway(kPath, nlohmann::json{{"person", run->person}}, false, stop);
        } catch (...) {
            // Not configured, signed out, no answer or an HTTP error: all the
            // same to the reader, who can only try again.
        }
        MainThread::post([this, alive, run, answer = std::move(answer)]() mutable {
            if (alive.expired()) return;
            if (!answer) {
                land(run, std::nullopt, kUnreachableText);
                return;
            }
            land(run, readOf(*answer), std::nullopt);
        });
    });
}

void SummaryEngine::land(const std::shared_ptr<Run>& run, std::optional<ChatSummary> read,
                         std::optional<std::string> error) {
    // Cancelled meanwhile: already finished, answer dropped.
    const auto it = runs_.find(run->person);
    if (it == runs_.end() || it->second != run || run->stop.stop_requested()) return;
    if (error) {
        setError(std::move(error));
        finish(run->person, std::nullopt);
        return;
    }
    // Another account, or a lead the assistant must now leave alone: the
    // read is dropped without a word.
    if (run->guard.stale()) {
        finish(run->person, std::nullopt);
        return;
    }
    if (!read) {
        setError(std::string(kUnfinishedText));
        finish(run->person, std::nullopt);
        return;
    }
    // The service stored the read too; one pull brings its row into the
    // local table before the inbox rebuilds from it.
    env_.runTask([this, alive = alive_.watch(), run, pull = env_.pullMirror, read = std::move(*read)]() mutable {
        pull();
        MainThread::post([this, alive, run, read = std::move(read)]() mutable {
            if (alive.expired()) return;
            const auto it = runs_.find(run->person);
            if (it == runs_.end() || it->second != run) return;
            env_.reloadInbox();
            finish(run->person, std::move(read));
        });
    });
}

void SummaryEngine::cancel(const std::string& person) {
    const auto it = runs_.find(person);
    if (it == runs_.end()) return;
    it->second->stop.request_stop();
    finish(person, std::nullopt);
}

void SummaryEngine::finish(const std::string& person, std::optional<ChatSummary> read) {
    std::function<void(std::optional<ChatSummary>)> done;
    if (const auto it = runs_.find(person); it != runs_.end()) {
        done = std::move(it->second->done);
        runs_.erase(it);
    }
    running_.erase(person);
    changed_.notify();
    if (done) done(std::move(read));
}

void SummaryEngine::setError(std::optional<std::string> error) {
    if (error == lastError_) return;
    lastError_ = std::move(error);
    changed_.notify();
}

bool SummaryEngine::isRunning(const std::string& person) const { return running_.count(person) > 0; }

const std::set<std::string>& SummaryEngine::running() const { return running_; }

const std::optional<std::string>& SummaryEngine::lastError() const { return lastError_; }

Subscription SummaryEngine::observe(std::function<void()> changed) const { return changed_.add(std::move(changed)); }

}  // namespace tavik
