#include "core/messaging/draft_polish.h"

#include "core/gateway/mind.h"
#include "core/messaging/draft_polish_result.h"
#include "core/platform/graphemes.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

#include <thread>
#include <utility>

namespace tavik {

DraftPolishModel::DraftPolishModel(Env env) : env_(std::move(env)) {
    if (!env_.runTask) env_.runTask = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
    watch_.push_back(isOpen_.observe([this](bool) { changed_.notify(); }));
    watch_.push_back(working_.observe([this](bool) { changed_.notify(); }));
    watch_.push_back(original_.observe([this](const auto&) { changed_.notify(); }));
    watch_.push_back(suggestion_.observe([this](const auto&) { changed_.notify(); }));
    watch_.push_back(error_.observe([this](const auto&) { changed_.notify(); }));
}

DraftPolishModel::~DraftPolishModel() {
    watch_.clear();
    if (task_) task_->request_stop();
}

Subscription DraftPolishModel::observe(std::function<void()> changed) const { return changed_.add(std::move(changed)); }

void DraftPolishModel::run(const std::string& draft) {
    close();
    isOpen_ = true;
    original_ = draft;
    if (utf8::trimmed(draft).empty()) {
        error_ = std::string(kEmptyText);
        return;
    }
    if (graphemeCount(draft) > kMaxDraftCharacters) {
        error_ = std::string(kTooLongText);
        return;
    }
    working_ = true;
    const std::uint64_t id = ++requestId_;
    std::stop_source stop;
    task_ = stop;
    env_.runTask([draft, id, stop, alive = alive_.watch(), self = this] {
        // The service holds the job's instructions: only the draft goes, as typed.
        auto text = Mind::text(Mind::Job::osPolish, nlohmann::json{{"draft", draft}}, kMaxTokens, stop.get_token());
        MainThread::post([draft, id, stop, alive, self, text = std::move(text)] {
            if (stop.stop_requested() || alive.expired()) return;
            self->answer(id, draft, text);
        });
    });
}

void DraftPolishModel::answer(std::uint64_t id, const std::string& draft, const std::optional<std::string>& text) {
    if (id != requestId_) return;
    task_.reset();
    working_ = false;
    std::optional<std::string> improved = text ? DraftPolishResult::parse(*text, draft) : std::nullopt;
    if (improved)
        suggestion_ = std::move(improved);
    else
        error_ = std::string(kFailedText);
}

void DraftPolishModel::close() {
    if (task_) {
        task_->request_stop();
        task_.reset();
    }
    ++requestId_;
    isOpen_ = false;
    working_ = false;
    suggestion_ = std::nullopt;
    error_ = std::nullopt;
}

std::optional<std::string> DraftPolishModel::replacement(const std::string& current) const {
    if (!isOpen_.get() || working_.get() || current != original_.get()) return std::nullopt;
    return suggestion_.get();
}

}  // namespace tavik
