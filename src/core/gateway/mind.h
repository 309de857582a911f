#pragma once
// The AI gateway client. Features name a job, pass its inputs (or a system
// text and a prompt) and an output budget; the gateway picks the model and
// answers with text. The one-shot calls never throw: they return the text or
// nothing and leave a one-line technical note in `lastGatewayNote`. The
// streamed call hands each piece of text over as it arrives.
//
// All calls block the calling thread (never the main thread) and may run in
// parallel; they share only an instance's two cells below and its usage
// counters. The static entry points are the program's instance (`shared()`);
// tests build their own with their own counters and clock.
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavik {

class Clock;
class UsageCounters;

class Mind {
public:
    enum class Job {
        captureWeed,
        chatTitle,
        meetingClassify,
        meetingExtract,
        onboardSplit,
        onboardNames,
        onboardFirstread,
        osSummary,
        osTag,
        osTagPick,
        osTagLearn,
        osIntel,
        osReply,
        osPolish,
        clientAssess,
        clientRoster,
        clientSession,
        clientBrief,
        buyerBrief,
        offerLoop,
        offerRoadmap,
        offerPhase,
        offerStrength,
        offerCasestudy,
        offerMythos,
        rivalEdge,
        rivalBattleplan,
        rivalRelevance,
        rivalTrend,
        mythosInterview,
        mythosImport,
        readFeedback,
        readWeekly,
        boardScopedask,
        brainChat,
        businessKnowledgeInterview,
        businessKnowledgePreview,
        mediaWatch,
        resourceRead,
        callTranscript,
        mediaTranscript,
        mediaFrames,
        researchScout,
        researchShape,
        boardAssemble,
        promptPlan,
        analysisInterpret,
        analysisSynthesis,
    };
    static constexpr std::size_t kJobCount = 48;
    static const std::array<Job, kJobCount>& allJobs();
    // The job name the request carries, e.g. "os.tag".
    static std::string_view jobName(Job job);
    // The answer shape a job asks for ("extract" for the tag picks), if any.
    static std::optional<std::string_view> jobShape(Job job);

    enum class Served { gateway, none };
    static std::string_view servedName(Served served);

    // Why a streamed answer did not come.
    struct MindError {
        enum class Kind { declined, unavailable, cancelled };
        Kind kind = Kind::unavailable;
        std::string text;
        std::string description() const { return kind == Kind::cancelled ? "Stopped." : text; }
    };
    // The whole answer text, or why there is none.
    using StreamResult = std::variant<std::string, MindError>;

    struct StreamRequest {
        Job job = Job::brainChat;
        std::string system;
        std::string prompt;
        int maxTokens = 0;
        std::string shape;
        std::string kind;
        std::string changed;
        // Held by pointer so that this header needs no JSON definitions.
        std::shared_ptr<const nlohmann::json> inputs;
        // A body the caller prepared; its pairs go into the request's top level.
        std::shared_ptr<const nlohmann::json> assemble;
    };
    struct StreamHandlers {
        std::function<void(const std::vector<std::string>&)> onCites;
        std::function<void(const std::string&)> onStatus;
        std::function<void(const std::string&)> onDelta;
    };

    struct Options {
        UsageCounters* counters = nullptr;  // null: the program's (`UsageCounters::shared()`)
        const Clock* clock = nullptr;       // times the calls for the ".slow" counters; null: the system's
    };

    // The program's instance, behind the static entry points.
    static Mind& shared();
    explicit Mind(Options options);
    ~Mind();
    Mind(const Mind&) = delete;
    Mind& operator=(const Mind&) = delete;

    // One-shot text calls: the answer text, or nothing.
    std::optional<std::string> askText(Job job, const nlohmann::json& inputs, int maxTokens, std::stop_token stop = {});
    std::optional<std::string> askText(Job job, const std::string& system, const std::string& prompt, int maxTokens,
                                       std::stop_token stop = {});
    // Reads images: `parts` go to the gateway as they are.
    std::optional<std::string> askWatch(Job job, const std::string& system, const nlohmann::json& parts,
                                        const std::string& watch, int maxTokens, std::stop_token stop = {});
    // The streamed call. Handlers run on the calling thread, in the order of
    // the events; none runs after the call returned. A stop request ends the
    // transfer at once with `cancelled`.
    StreamResult askStream(const StreamRequest& request, const StreamHandlers& handlers, std::stop_token stop = {});

    // A one-line technical note on the last call, and who served it.
    std::string note() const;
    Served served() const;

    // The same calls on the program's instance.
    static std::optional<std::string> text(Job job, const nlohmann::json& inputs, int maxTokens,
                                           std::stop_token stop = {});
    static std::optional<std::string> text(Job job, const std::string& system, const std::string& prompt, int maxTokens,
                                           std::stop_token stop = {});
    static std::optional<std::string> watch(Job job, const std::string& system, const nlohmann::json& parts,
                                            const std::string& watch, int maxTokens, std::stop_token stop = {});
    static StreamResult stream(const StreamRequest& request, const StreamHandlers& handlers, std::stop_token stop = {});
    static std::string lastGatewayNote();
    static Served lastServed();

    // Forwards kept for the callers that ask here: `GatewayAddress::base()`
    // and `AccountCredential::currentToken()`.
    static std::string gateway();
    static std::optional<std::string> accountToken();

    // The user-facing text for a gateway's decline reason.
    static std::string declineText(const std::string& reason);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tavik
