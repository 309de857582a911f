#include "core/gateway/mind.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_answer.h"
#include "core/gateway/gateway_errors.h"
#include "core/gateway/gateway_limits.h"
#include "core/gateway/gateway_request.h"
#include "core/gateway/mind_stream_events.h"
#include "core/net/json_body.h"
#include "core/net/json_fields.h"
#include "core/net/stream_lines.h"
#include "core/net/url_error.h"
#include "core/store/usage_counters.h"
#include "core/util/clock.h"
#include "core/util/locked.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

using json = nlohmann::json;

constexpr std::array<std::string_view, Mind::kJobCount> kJobNames{
    "capture.weed",
    "chat.title",
    "meeting.classify",
    "meeting.extract",
    "onboard.split",
    "onboard.names",
    "onboard.firstread",
    "os.summary",
    "os.tag",
    "os.tagPick",
    "os.tagLearn",
    "os.intel",
    "os.reply",
    "os.polish",
    "client.assess",
    "client.roster",
    "client.session",
    "client.brief",
    "buyer.brief",
    "offer.loop",
    "offer.roadmap",
    "offer.phase",
    "offer.strength",
    "offer.casestudy",
    "offer.mythos",
    "rival.edge",
    "rival.battleplan",
    "rival.relevance",
    "rival.trend",
    "mythos.interview",
    "mythos.import",
    "read.feedback",
    "read.weekly",
    "board.scopedask",
    "brain.chat",
    "business.knowledge.interview",
    "business.knowledge.preview",
    "media.watch",
    "resource.read",
    "call.transcript",
    "media.transcript",
    "media.frames",
    "research.scout",
    "research.shape",
    "board.assemble",
    "prompt.plan",
    "analysis.interpret",
    "analysis.synthesis",
};

constexpr const char* kNotReachableYet = "Tavik's brain isn't reachable from this machine yet.";
constexpr const char* kNoAccount = "No account is signed in on this machine.";
constexpr const char* kUnreachable = "Tavik's brain is unreachable right now.";
constexpr const char* kBusy = "Tavik is busy right now — give it a few seconds and ask again.";
constexpr const char* kDidNotAnswer = "Tavik's brain didn't answer that one. Try again in a moment.";
constexpr const char* kNoAnswer = "Tavik didn't have an answer for that one.";
constexpr const char* kBadRequest = "Tavik's brain couldn't be asked that one: the request could not be written.";

// The calls never throw: a request that cannot be made leaves its note (the
// failure's text) and, for the stream, the user-facing text of its code.
constexpr const char* kNoteDomain = "tavik.mind";
enum RefusalCode { kNotConfigured = 1, kNoToken = 2, kBadBody = 3 };

GatewayFailure mindNote(int code, const char* text) { return {kNoteDomain, code, text}; }

// `first` and `second` are the address and token checks in the call's order.
GatewayErrors mindErrors(std::pair<GatewayFault, GatewayFailure> first, std::pair<GatewayFault, GatewayFailure> second,
                         std::pair<GatewayFault, GatewayFailure> third) {
    return {.refusals = {std::move(first),
                         std::move(second),
                         std::move(third),
                         {GatewayFault::badBody, mindNote(kBadBody, "bad request body")}},
            .refused = {kNoteDomain, std::nullopt, "{status}"},
            .errorFallback = "",
            .unreadable = std::nullopt};
}

// The text calls check the token before the address; an address that would
// carry the token in the clear counts as a bad one.
const GatewayErrors& textErrors() {
    static const GatewayErrors described =
        mindErrors({GatewayFault::noAddress, mindNote(kNotConfigured, "not configured")},
                   {GatewayFault::noToken, mindNote(kNoToken, "no account token")},
                   {GatewayFault::badAddress, mindNote(kNotConfigured, "bad gateway url")});
    return described;
}

// The image and streamed calls check the address before the token.
const GatewayErrors& mindGatewayErrors() {
    static const GatewayErrors described =
        mindErrors({GatewayFault::noAddress, mindNote(kNotConfigured, "not configured")},
                   {GatewayFault::badAddress, mindNote(kNotConfigured, "not configured")},
                   {GatewayFault::noToken, mindNote(kNoToken, "no account token")});
    return described;
}

std::string refusalText(int code) {
    switch (code) {
        case kNoToken:
            return kNoAccount;
        case kBadBody:
            return kBadRequest;
        default:
            return kNotReachableYet;
    }
}

// Every job goes to "/run" with the account token and this machine's id in the body.
GatewayRequest runRequest(GatewayWait wait, std::stop_token stop) {
    return GatewayRequest::toGateway("/run")
        .auth(GatewayAuth::bodyToken)
        .addMachineId()
        .wait(wait)
        .stop(std::move(stop));
}

bool isBlankOrBreak(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool hasText(const std::string& s) {
    for (char c : s)
        if (!isBlankOrBreak(c)) return true;
    return false;
}

std::string stringField(const json& object, const char* key, const std::string& fallback) {
    return textField(object, key).value_or(fallback);
}

// A field written into a note: its text, or "?" when absent.
std::string noteField(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return "?";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The first `count` characters of UTF-8 text.
std::string underscored(std::string s) {
    for (auto& c : s)
        if (c == ' ') c = '_';
    return s;
}

}  // namespace

struct Mind::State {
    Options options;
    Locked<std::string> note;
    Locked<Served> served{Served::none};

    UsageCounters& counters() const { return options.counters ? *options.counters : UsageCounters::shared(); }
    const Clock& clock() const { return options.clock ? *options.clock : Clock::system(); }
    void count(const std::string& name) const { counters().bump(name, 1); }
    double secondsSince(std::chrono::steady_clock::time_point start) const {
        return std::chrono::duration<double>(clock().steady() - start).count();
    }
    // The per-job counters of every finished call.
    void noteJob(Job job, bool ok, double seconds) const {
        std::string base = "job." + std::string(jobName(job));
        count(base);
        if (!ok) count(base + ".failed");
        if (seconds > 30) count(base + ".slow");
    }
    // A 402's counters.
    void countDecline(const std::string& reason) const {
        count("gateway.declined");
        count("gateway.declined." + underscored(reason));
    }

    // The one-shot text calls; `body` holds the inputs, or the system text and
    // the prompt.
    std::optional<std::string> textCall(Job job, json body, int maxTokens, std::stop_token stop) {
        auto start = clock().steady();
        auto text = viaGateway(job, std::move(body), maxTokens, std::move(stop));
        served.set(text ? Served::gateway : Served::none);
        if (text) count("gateway.served");
        noteJob(job, text.has_value(), secondsSince(start));
        return text;
    }

    std::optional<std::string> viaGateway(Job job, json body, int maxTokens, std::stop_token stop) {
        body["job"] = jobName(job);
        body["maxTokens"] = maxTokens;
        if (auto shape = jobShape(job)) body["shape"] = *shape;
        HttpResponse answer;
        try {
            answer = runRequest(GatewayWait::text, std::move(stop)).send(body, textErrors());
        } catch (const UrlError&) {
            note.set("unreachable");
            count("gateway.unreachable");
            return std::nullopt;
        } catch (const Error& e) {
            note.set(e.message());
            return std::nullopt;
        }
        auto object = GatewayAnswer::object(answer);
        auto reply = stringField(object, "text", "");
        if (answer.status == 200 && hasText(reply)) {
            note.set("ok " + stringField(object, "tier", "") + " grade=" + noteField(object, "grade") +
                     " model=" + noteField(object, "model"));
            return reply;
        }
        if (answer.status == 402) {
            auto reason = stringField(object, "error", "declined");
            note.set("402 " + reason);
            countDecline(reason);
            return std::nullopt;
        }
        note.set(std::to_string(answer.status) + " " + stringField(object, "error", "no text"));
        count(answer.status == 429 ? "gateway.busy" : "gateway.failed");
        return std::nullopt;
    }
};

Mind& Mind::shared() {
    static Mind mind(Options{});
    return mind;
}

Mind::Mind(Options options) : state_(std::make_unique<State>()) { state_->options = options; }

Mind::~Mind() = default;

const std::array<Mind::Job, Mind::kJobCount>& Mind::allJobs() {
    static const auto jobs = [] {
        std::array<Job, kJobCount> all{};
        for (std::size_t i = 0; i < kJobCount; ++i) all[i] = static_cast<Job>(i);
        return all;
    }();
    return jobs;
}

std::string_view Mind::jobName(Job job) { return kJobNames.at(static_cast<std::size_t>(job)); }

std::optional<std::string_view> Mind::jobShape(Job job) {
    if (job == Job::osTag || job == Job::osTagPick) return "extract";
    return std::nullopt;
}

std::string_view Mind::servedName(Served s) { return s == Served::gateway ? "gateway" : "none"; }

std::string Mind::gateway() { return GatewayAddress::base(); }

std::optional<std::string> Mind::accountToken() { return AccountCredential::currentToken(); }

std::string Mind::note() const { return state_->note.get(); }
Mind::Served Mind::served() const { return state_->served.get(); }
std::string Mind::lastGatewayNote() { return shared().note(); }
Mind::Served Mind::lastServed() { return shared().served(); }

std::string Mind::declineText(const std::string& reason) {
    if (reason == "monthly allowance used")
        return "You have used this month's AI allowance. It resets at the start of the month.";
    return "Tavik's brain declined this request for now. Try again later.";
}

std::optional<std::string> Mind::text(Job job, const json& inputs, int maxTokens, std::stop_token stop) {
    return shared().askText(job, inputs, maxTokens, std::move(stop));
}

std::optional<std::string> Mind::text(Job job, const std::string& system, const std::string& prompt, int maxTokens,
                                      std::stop_token stop) {
    return shared().askText(job, system, prompt, maxTokens, std::move(stop));
}

std::optional<std::string> Mind::watch(Job job, const std::string& system, const json& parts,
                                       const std::string& watchTag, int maxTokens, std::stop_token stop) {
    return shared().askWatch(job, system, parts, watchTag, maxTokens, std::move(stop));
}

Mind::StreamResult Mind::stream(const StreamRequest& request, const StreamHandlers& handlers, std::stop_token stop) {
    return shared().askStream(request, handlers, std::move(stop));
}

std::optional<std::string> Mind::askText(Job job, const json& inputs, int maxTokens, std::stop_token stop) {
    json body = json::object();
    body["inputs"] = inputs;
    return state_->textCall(job, std::move(body), maxTokens, std::move(stop));
}

std::optional<std::string> Mind::askText(Job job, const std::string& system, const std::string& prompt, int maxTokens,
                                         std::stop_token stop) {
    json body = json::object();
    body["system"] = system;
    body["prompt"] = prompt;
    return state_->textCall(job, std::move(body), maxTokens, std::move(stop));
}

std::optional<std::string> Mind::askWatch(Job job, const std::string& system, const json& parts,
                                          const std::string& watchTag, int maxTokens, std::stop_token stop) {
    auto& st = *state_;
    auto start = st.clock().steady();
    json body = json::object();
    body["job"] = jobName(job);
    body["system"] = system;
    body["parts"] = parts;
    body["watch"] = watchTag;
    body["maxTokens"] = maxTokens;
    HttpResponse answer;
    try {
        answer = runRequest(GatewayWait::watch, std::move(stop)).send(body, mindGatewayErrors());
    } catch (const UrlError&) {
        st.note.set("unreachable");
        st.count("gateway.unreachable");
        st.noteJob(job, false, st.secondsSince(start));
        return std::nullopt;
    } catch (const Error& e) {
        st.note.set(e.message());
        st.noteJob(job, false, st.secondsSince(start));
        return std::nullopt;
    }
    auto object = GatewayAnswer::object(answer);
    auto reply = stringField(object, "text", "");
    if (answer.status == 200 && hasText(reply)) {
        st.note.set("ok " + stringField(object, "tier", ""));
        st.served.set(Served::gateway);
        st.count("gateway.served");
        st.noteJob(job, true, st.secondsSince(start));
        return reply;
    }
    if (answer.status == 402) {
        auto reason = stringField(object, "error", "declined");
        st.note.set("402 " + reason);
        st.countDecline(reason);
        st.noteJob(job, false, st.secondsSince(start));
        return std::nullopt;
    }
    auto line = std::to_string(answer.status) + " " + stringField(object, "error", "no text");
    auto detail = stringField(object, "detail", "");
    if (!detail.empty()) line += " " + std::string(utf8::prefix(detail, 200));
    st.note.set(line);
    st.count(answer.status == 429 ? "gateway.busy" : "gateway.failed");
    st.noteJob(job, false, st.secondsSince(start));
    return std::nullopt;
}

Mind::StreamResult Mind::askStream(const StreamRequest& request, const StreamHandlers& handlers, std::stop_token stop) {
    auto& st = *state_;
    auto start = st.clock().steady();
    auto failed = [&](MindError::Kind kind, std::string text) -> StreamResult {
        st.noteJob(request.job, false, st.secondsSince(start));
        st.served.set(Served::none);
        return MindError{kind, std::move(text)};
    };

    json body = json::object();
    body["job"] = jobName(request.job);
    body["maxTokens"] = request.maxTokens;
    body["stream"] = true;
    body["shape"] = request.shape;
    body["kind"] = request.kind;
    body["changed"] = request.changed;
    if (request.assemble && request.assemble->is_object()) {
        for (const auto& [key, value] : request.assemble->items()) body[key] = value;
    } else if (request.inputs) {
        body["inputs"] = *request.inputs;
    } else {
        body["system"] = request.system;
        body["prompt"] = request.prompt;
    }
    long status = 0;
    std::string errorBody;
    bool errorBodyFull = false;
    bool citesDone = false;
    MindStreamEvents events({handlers.onStatus, handlers.onDelta});
    // Never more than the answer may hold waits for its line to end.
    StreamLines lines(GatewayLimits::current().maxAnswerBytes);

    auto onLine = [&](std::string_view line) -> bool {
        if (stop.stop_requested()) return false;
        if (status != 200) {
            errorBody.append(line);
            if (errorBody.size() > 4000) {
                errorBodyFull = true;
                return false;
            }
            return true;
        }
        events.line(line);
        return true;
    };

    auto onHead = [&](const HttpResponse& head) {
        status = head.status;
        if (auto cites = head.header("X-Tavik-Cites"); cites && !citesDone) {
            citesDone = true;
            auto list = MindStreamEvents::cites(*cites);
            if (list && !list->empty() && handlers.onCites) handlers.onCites(*list);
        }
        if (status == 200) st.note.set("streaming " + head.header("X-Tavik-Tier").value_or(""));
    };

    try {
        runRequest(GatewayWait::stream, stop).stream(body, mindGatewayErrors(), onHead, [&](std::string_view bytes) {
            return lines.feed(bytes, onLine);
        });
        if (!lines.finish(onLine) && stop.stop_requested()) throw UrlError(UrlErrorCode::cancelled);
    } catch (const UrlError& e) {
        bool readEnough = errorBodyFull && e.is(UrlErrorCode::cancelled) && !stop.stop_requested();
        if (!readEnough) {
            if (e.is(UrlErrorCode::cancelled) || stop.stop_requested()) {
                st.note.set("cancelled");
                st.served.set(Served::none);
                return MindError{MindError::Kind::cancelled, {}};
            }
            // An answer past the cap arrived whole enough to be judged: it is
            // too large, not unreachable.
            if (e.is(UrlErrorCode::dataLengthExceedsMaximum)) {
                st.note.set("too large");
                st.count("gateway.failed");
                return failed(MindError::Kind::unavailable, UrlError::describe(UrlErrorCode::dataLengthExceedsMaximum));
            }
            st.note.set("unreachable");
            st.count("gateway.unreachable");
            return failed(MindError::Kind::unavailable, kUnreachable);
        }
    } catch (const Error& e) {
        // The request could not be made; nothing was sent. A handler's own
        // error is the caller's.
        if (e.domain() != kNoteDomain) throw;
        st.note.set(e.message());
        return failed(MindError::Kind::unavailable, refusalText(e.code()));
    }

    if (status == 200) {
        if (hasText(events.text())) {
            if (events.finishReason() == "MAX_TOKENS")
                st.count("job." + std::string(jobName(request.job)) + ".truncated");
            st.served.set(Served::gateway);
            st.count("gateway.served");
            st.noteJob(request.job, true, st.secondsSince(start));
            return events.text();
        }
        st.note.set(events.finishReason().empty() ? "empty" : "empty " + events.finishReason());
        st.count("gateway.failed");
        return failed(MindError::Kind::unavailable, kNoAnswer);
    }

    auto reason = stringField(jsonObjectOrEmpty(errorBody), "error", "no answer");
    st.note.set(std::to_string(status) + " " + reason);
    if (status == 402) {
        st.countDecline(reason);
        return failed(MindError::Kind::declined, declineText(reason));
    }
    if (status == 429) {
        st.count("gateway.busy");
        return failed(MindError::Kind::unavailable, kBusy);
    }
    st.count("gateway.failed");
    return failed(MindError::Kind::unavailable, kDidNotAnswer);
}

}  // namespace tavik
