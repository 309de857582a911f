#include "core/leads/reply_draft_model.h"

#include "core/health/product_telemetry.h"
#include "core/messaging/composer_model.h"
#include "core/messaging/signal_action.h"
#include "core/util/notification_center.h"
#include "core/util/utf8.h"
#include "core/util/workspace_notifications.h"

#include <nlohmann/json.hpp>

#include <thread>
#include <utility>

namespace tavik {

ReplyDraftModel::ReplyDraftModel(std::string personId, std::string threadId, ComposerModel& composer, Env env)
    : personId_(std::move(personId)), threadId_(std::move(threadId)), composer_(composer), env_(std::move(env)) {
    if (!env_.runTask) env_.runTask = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
    watch_.push_back(result_.observe([this](const auto&) { notify(); }));
    watch_.push_back(working_.observe([this](bool) { notify(); }));
    watch_.push_back(failed_.observe([this](bool) { notify(); }));
    watch_.push_back(picked_.observe([this](const auto&) { notify(); }));
    // Whether the message holds text decides the insert button's words.
    watch_.push_back(composer_.draft().observe([this](const std::string&) { notify(); }));
    request_ = NotificationCenter::defaultCenter().addObserver(
        workspace::inboxDraftReply, [this](const NotificationCenter::UserInfo& info) { answerRequest(info); });
}

ReplyDraftModel::~ReplyDraftModel() {
    request_.cancel();
    watch_.clear();
    // The composer moved on to another conversation: the suggestion it holds
    // belongs to this one and must not be counted against the next message.
    if (composer_.threadId() != threadId_) composer_.setUsedDraft(std::nullopt);
}

Subscription ReplyDraftModel::observe(std::function<void()> changed) const { return changed_.add(std::move(changed)); }

void ReplyDraftModel::notify() { changed_.notify(); }

void ReplyDraftModel::run(const std::optional<std::string>& signal) {
    if (working_.get()) return;
    const std::uint64_t id = ++requestId_;
    working_ = true;
    failed_ = false;
    auto task = [person = personId_, thread = threadId_, signal, leads = env_.leads, id, alive = alive_.watch(),
                 self = this] {
        auto answer =
            leads ? ReplyDrafts::write(person, thread, signal, *leads) : ReplyDrafts::write(person, thread, signal);
        MainThread::post([alive, self, id, answer = std::move(answer)]() mutable {
            if (alive.expired() || self->requestId_ != id) return;
            const bool empty = !answer.has_value();
            self->working_ = false;
            self->result_ = std::move(answer);
            self->failed_ = empty;
        });
    };
    env_.runTask(std::move(task));
}

void ReplyDraftModel::clear() {
    ++requestId_;
    result_ = std::nullopt;
    working_ = false;
    failed_ = false;
}

void ReplyDraftModel::select(ReplyKind kind) {
    if (picked_.get() == kind) {
        picked_ = std::nullopt;
        return;
    }
    picked_ = kind;
    if (!failed_.get() && ReplyDrafts::pick(kind, result_.get())) return;
    run();
}

void ReplyDraftModel::refresh() {
    if (!picked_.get()) picked_ = ReplyKind::direct;
    run();
}

void ReplyDraftModel::close() { picked_ = std::nullopt; }

void ReplyDraftModel::insert() {
    const auto d = shownDraft();
    if (!d) return;
    const std::string& current = composer_.draft().get();
    composer_.setDraft(hasDraft() ? current + "\n\n" + d->text : d->text);
    ProductTelemetry::event(ProductEvent::draftInserted, nlohmann::json::object());
    composer_.setUsedDraft(d->text);
    picked_ = std::nullopt;
}

void ReplyDraftModel::showConversation(std::string personId, std::string threadId) {
    if (threadId == threadId_) {
        personId_ = std::move(personId);
        return;
    }
    personId_ = std::move(personId);
    threadId_ = std::move(threadId);
    clear();
    picked_ = std::nullopt;
    composer_.setUsedDraft(std::nullopt);
}

ReplyDraftModel::Panel ReplyDraftModel::panel() const {
    if (!picked_.get()) return Panel::closed;
    if (working_.get()) return Panel::working;
    if (!failed_.get() && ReplyDrafts::pick(*picked_.get(), result_.get())) return Panel::draft;
    if (failed_.get()) return Panel::failed;
    return Panel::none;
}

std::optional<ReplyDraft> ReplyDraftModel::shownDraft() const {
    if (panel() != Panel::draft) return std::nullopt;
    return ReplyDrafts::pick(*picked_.get(), result_.get());
}

bool ReplyDraftModel::hasDraft() const { return !utf8::trimmed(composer_.draft().get()).empty(); }

bool ReplyDraftModel::chipWarn(ReplyKind kind) const {
    const auto d = ReplyDrafts::pick(kind, result_.get());
    return d && !d->unverified.empty();
}

void ReplyDraftModel::answerRequest(const std::map<std::string, std::string>& info) {
    // A request names its lead; one naming nobody is for every row.
    if (const auto it = info.find(workspace::kObjectKey); it != info.end() && it->second != personId_) return;
    ReplyKind kind = ReplyKind::direct;
    if (const auto it = info.find("kind"); it != info.end()) kind = replyKind(it->second).value_or(ReplyKind::direct);
    const auto signal = info.find("signal");
    if (signal != info.end() && SignalAction::forTag(signal->second)) {
        clear();
        picked_ = kind;
        run(signal->second);
        return;
    }
    select(kind);
}

}  // namespace tavik
