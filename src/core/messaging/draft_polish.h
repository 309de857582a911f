#pragma once
// The assistant's clean-up of one composer's reply draft. `run` sends the
// draft, exactly as typed, to the gateway's "os.polish" job and shows either
// the improvement (only when it keeps every number and link, see
// DraftPolishResult) or a message saying why there is none. The user's draft
// is never changed here: the composer asks `replacement` and puts the text in
// itself.
//
// Each `run` and each `close` draws a new request id; an answer is applied
// only while its id is still the current one, the model still exists and the
// request was not cancelled, so a late answer after a close or a newer run
// changes nothing even when its network call could not be stopped.
//
// Main thread only; the gateway call runs on `Env::runTask` and its answer
// comes back through `MainThread::post`.
#include "core/util/main_thread.h"
#include "core/util/observed.h"
#include "core/util/subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tavik {

class DraftPolishModel {
public:
    static constexpr const char* kEmptyText = "Write a message first, then Tavik can clean it up.";
    static constexpr const char* kTooLongText = "Try a shorter draft\u2014up to 4,000 characters.";
    static constexpr const char* kFailedText =
        "Tavik couldn\u2019t safely improve this draft. Your original is unchanged.";
    static constexpr std::size_t kMaxDraftCharacters = 4000;
    static constexpr int kMaxTokens = 1800;

    struct Env {
        // Runs the blocking gateway call off the main thread; null: a thread of its own.
        std::function<void(std::function<void()>)> runTask;
    };

    explicit DraftPolishModel(Env env = {});
    // Cancels a request in flight; its answer finds no model and is dropped.
    ~DraftPolishModel();
    DraftPolishModel(const DraftPolishModel&) = delete;
    DraftPolishModel& operator=(const DraftPolishModel&) = delete;

    const Observed<bool>& isOpen() const { return isOpen_; }
    const Observed<bool>& working() const { return working_; }
    // The draft given to the latest `run`, also when it was refused.
    const Observed<std::string>& original() const { return original_; }
    const Observed<std::optional<std::string>>& suggestion() const { return suggestion_; }
    const Observed<std::optional<std::string>>& error() const { return error_; }
    // Any of the above changed (once per change of each).
    [[nodiscard]] Subscription observe(std::function<void()> changed) const;

    // Closes what was shown, opens the preview and asks for an improvement of
    // `draft` unless it is blank or too long.
    void run(const std::string& draft);
    // Cancels the request, forgets the result and hides the preview; `original` stays.
    void close();
    // The suggestion, when the preview shows one and `current` is still the
    // draft it was made from.
    std::optional<std::string> replacement(const std::string& current) const;

private:
    void answer(std::uint64_t id, const std::string& draft, const std::optional<std::string>& text);

    Env env_;
    Observed<bool> isOpen_{false};
    Observed<bool> working_{false};
    Observed<std::string> original_;
    Observed<std::optional<std::string>> suggestion_;
    Observed<std::optional<std::string>> error_;
    std::uint64_t requestId_ = 0;
    std::optional<std::stop_source> task_;

    mutable Subscribers<> changed_;
    std::vector<Subscription> watch_;
    PostGuard alive_;
};

}  // namespace tavik
