#include "core/gateway/mind.h"

#include "core/gateway/account_credential.h"
#include "core/net/http_client.h"
#include "core/net/json_body.h"
#include "core/platform/preferences.h"
#include "core/store/usage_counters.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_limits.h"
#include "core/net/stream_lines.h"
#include "core/util/clock.h"
#include "core/util/locked.h"

#include <nlohmann/json.hpp>

#include <atomic>

#ifndef TAVIK_GATEWAY_URL
#define TAVIK_GATEWAY_URL "https://gateway.tavikapp.com"
#endif

namespace tavik {
namespace {

using json = nlohmann::json;

constexpr std::array<std::string_view, Mind::kJobCount> kJobNames{
    "capture.weed",     "chat.title",       "meeting.classify",
    "meeting.extract",  "onboard.split",    "onboard.names",
    "onboard.firstread", "os.summary",      "os.tag",
    "os.tagPick",       "os.tagLearn",      "os.intel",
    "os.reply",         "os.polish",        "client.assess",
    "client.roster",    "client.session",   "client.brief",
    "buyer.brief",      "offer.loop",       "offer.roadmap",
    "offer.phase",      "offer.strength",   "offer.casestudy",
    "offer.mythos",     "rival.edge",       "rival.battleplan",
    "rival.relevance",  "rival.trend",      "mythos.interview",
    "mythos.import",    "read.feedback",    "read.weekly",
    "board.scopedask",  "brain.chat",       "business.knowledge.interview",
    "business.knowledge.preview", "media.watch", "resource.read",
    "call.transcript",  "media.transcript", "media.frames",
    "research.scout",   "research.shape",   "board.assemble",
    "prompt.plan",      "analysis.interpret", "analysis.synthesis",
};

constexpr const char* kNoTokenNote = "no account token";
constexpr const char* kNotReachableYet = "Tavik's brain isn't reachable from this machine yet.";
constexpr const char* kNoAccount = "No account is signed in on this machine.";
constexpr const char* kUnreachable = "Tavik's brain is unreachable right now.";
constexpr const char* kBusy = "Tavik is busy right now — give it a few seconds and ask again.";
constexpr const char* kDidNotAnswer = "Tavik's brain didn't answer that one. Try again in a moment.";
constexpr const char* kNoAnswer = "Tavik didn't have an answer for that one.";
constexpr const char* kBadRequest = "Tavik's brain couldn't be asked that one: the request could not be written.";

Locked<std::string>& noteCell() {
    static Locked<std::string> cell;
    return cell;
}
Locked<Mind::Served>& servedCell() {
    static Locked<Mind::Served> cell(Mind::Served::none);
    return cell;
}
std::atomic<const Clock*>& clockCell() {
    static std::atomic<const Clock*> cell{nullptr};
    return cell;
}
const Clock& clock() {
    auto* c = clockCell().load();
    return c ? *c : Clock::system();
}

void note(std::string text) { noteCell().set(std::move(text)); }
void served(Mind::Served s) { servedCell().set(s); }
void count(const std::string& name) { UsageCounters::shared().bump(name, 1); }

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(clock().steady() - start).count();
}

// Adds the account token and this machine's id, then writes the body; nothing
// (and the note "bad request body") when it cannot be written.
std::optional<std::string> signedBody(json& body, const std::string& token) {
    body["token"] = token;
    body["machineId"] = AccountCredential::deviceId();
    try {
        return jsonBodyText(body);
    } catch (const Error&) {
        note("bad request body");
        return std::nullopt;
    }
}

// The per-job counters of every finished call.
void noteJob(Mind::Job job, bool ok, double seconds) {
    std::string base = "job." + std::string(Mind::jobName(job));
    count(base);
    if (!ok) count(base + ".failed");
    if (seconds > 30) count(base + ".slow");
}

bool isBlankOrBreak(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool hasText(const std::string& s) {
    for (char c : s)
        if (!isBlankOrBreak(c)) return true;
    return false;
}

std::string stringField(const json& object, const char* key, const std::string& fallback) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

// A field written into a note: its text, or "?" when absent.
std::string noteField(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return "?";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The first `count` characters of UTF-8 text.
std::string firstCharacters(const std::string& s, std::size_t count) {
    std::size_t chars = 0, i = 0;
    while (i < s.size() && chars < count) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        ++chars;
    }
    return s.substr(0, std::min(i, s.size()));
}

std::string underscored(std::string s) {
    for (auto& c : s)
        if (c == ' ') c = '_';
    return s;
}

HttpRequest runRequest(const std::string& url, std::string body, std::chrono::milliseconds wait, std::stop_token stop) {
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = std::move(body);
    r.connectTimeout = wait;
    r.idleTimeout = wait;
    r.maxResponseBytes = GatewayLimits::current().maxAnswerBytes;
    r.stop = std::move(stop);
    return r;
}

// What a one-shot job request brought back.
struct JobAnswer {
    std::optional<std::string> text;
    json object = json::object();
};

// The request of the text calls.
JobAnswer viaGateway(Mind::Job job, const std::string& system, const std::string& prompt, int maxTokens,
                     const json* inputs, std::stop_token stop) {
    auto base = Mind::gateway();
    if (base.empty()) {
        note("not configured");
        return {};
    }
    auto token = Mind::accountToken();
    if (!token) {
        note(kNoTokenNote);
        return {};
    }
    auto url = base + "/run";
    // An address that would carry the token in the clear counts as a bad one.
    if (!GatewayAddress::isValidUrl(url) || !GatewayAddress::isSafeForCredentials(url)) {
        note("bad gateway url");
        return {};
    }
    json body = json::object();
    body["job"] = Mind::jobName(job);
    body["maxTokens"] = maxTokens;
    if (auto shape = Mind::jobShape(job)) body["shape"] = *shape;
    if (inputs) {
        body["inputs"] = *inputs;
    } else {
        body["system"] = system;
        body["prompt"] = prompt;
    }
    auto text = signedBody(body, *token);
    if (!text) return {};

    HttpResponse answer;
    try {
        answer = HttpClient::send(runRequest(url, std::move(*text), GatewayLimits::current().text, std::move(stop)));
    } catch (const UrlError&) {
        note("unreachable");
        count("gateway.unreachable");
        return {};
    }
    JobAnswer out;
    out.object = jsonObjectOrEmpty(answer.body);
    auto reply = stringField(out.object, "text", "");
    if (answer.status == 200 && hasText(reply)) {
        note("ok " + stringField(out.object, "tier", "") + " grade=" + noteField(out.object, "grade") +
             " model=" + noteField(out.object, "model"));
        out.text = reply;
        return out;
    }
    if (answer.status == 402) {
        auto reason = stringField(out.object, "error", "declined");
        note("402 " + reason);
        count("gateway.declined");
        count("gateway.declined." + underscored(reason));
        return out;
    }
    note(std::to_string(answer.status) + " " + stringField(out.object, "error", "no text"));
    count(answer.status == 429 ? "gateway.busy" : "gateway.failed");
    return out;
}

std::optional<std::string> textCall(Mind::Job job, const std::string& system, const std::string& prompt,
                                    int maxTokens, const json* inputs, std::stop_token stop) {
    auto start = clock().steady();
    auto answer = viaGateway(job, system, prompt, maxTokens, inputs, std::move(stop));
    served(answer.text ? Mind::Served::gateway : Mind::Served::none);
    if (answer.text) count("gateway.served");
    noteJob(job, answer.text.has_value(), secondsSince(start));
    return answer.text;
}

// Undoes percent-encoding; nothing when a "%" is not followed by two hex digits.
std::optional<std::string> percentDecoded(const std::string& s) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::optional<std::vector<std::string>> citesFrom(const std::string& header) {
    auto text = percentDecoded(header);
    if (!text) return std::nullopt;
    auto parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : parsed) {
        if (!item.is_string()) return std::nullopt;
        out.push_back(item.get<std::string>());
    }
    return out;
}

}  // namespace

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

std::string Mind::builtInGateway() { return TAVIK_GATEWAY_URL; }

std::string Mind::gateway() {
    auto stored = Preferences::standard().string("tavik.gateway.url");
    if (stored && !stored->empty()) return *stored;
    return builtInGateway();
}

std::optional<std::string> Mind::accountToken() {
    auto credential = AccountCredential::current();
    if (!credential || !credential->token || credential->token->empty()) return std::nullopt;
    return credential->token;
}

std::string Mind::lastGatewayNote() { return noteCell().get(); }
Mind::Served Mind::lastServed() { return servedCell().get(); }

std::string Mind::declineText(const std::string& reason) {
    if (reason == "monthly allowance used")
        return "You have used this month's AI allowance. It resets at the start of the month.";
    return "Tavik's brain declined this request for now. Try again later.";
}

void Mind::useClock(const Clock* c) { clockCell().store(c); }

std::optional<std::string> Mind::text(Job job, const json& inputs, int maxTokens, std::stop_token stop) {
    return textCall(job, "", "", maxTokens, &inputs, std::move(stop));
}

std::optional<std::string> Mind::text(Job job, const std::string& system, const std::string& prompt, int maxTokens,
                                      std::stop_token stop) {
    return textCall(job, system, prompt, maxTokens, nullptr, std::move(stop));
}

std::optional<std::string> Mind::watch(Job job, const std::string& system, const json& parts,
                                       const std::string& watchTag, int maxTokens, std::stop_token stop) {
    auto start = clock().steady();
    auto base = gateway();
    auto url = base + "/run";
    if (base.empty() || !GatewayAddress::isValidUrl(url) || !GatewayAddress::isSafeForCredentials(url)) {
        note("not configured");
        noteJob(job, false, 0);
        return std::nullopt;
    }
    auto token = accountToken();
    if (!token) {
        note(kNoTokenNote);
        noteJob(job, false, 0);
        return std::nullopt;
    }
    json body = json::object();
    body["job"] = jobName(job);
    body["system"] = system;
    body["parts"] = parts;
    body["watch"] = watchTag;
    body["maxTokens"] = maxTokens;
    auto text = signedBody(body, *token);
    if (!text) {
        noteJob(job, false, secondsSince(start));
        return std::nullopt;
    }
    HttpResponse answer;
    try {
        answer = HttpClient::send(runRequest(url, std::move(*text), GatewayLimits::current().watch, std::move(stop)));
    } catch (const UrlError&) {
        note("unreachable");
        count("gateway.unreachable");
        noteJob(job, false, secondsSince(start));
        return std::nullopt;
    }
    auto object = jsonObjectOrEmpty(answer.body);
    auto reply = stringField(object, "text", "");
    if (answer.status == 200 && hasText(reply)) {
        note("ok " + stringField(object, "tier", ""));
        served(Served::gateway);
        count("gateway.served");
        noteJob(job, true, secondsSince(start));
        return reply;
    }
    if (answer.status == 402) {
        auto reason = stringField(object, "error", "declined");
        note("402 " + reason);
        count("gateway.declined");
        count("gateway.declined." + underscored(reason));
        noteJob(job, false, secondsSince(start));
        return std::nullopt;
    }
    auto line = std::to_string(answer.status) + " " + stringField(object, "error", "no text");
    auto detail = stringField(object, "detail", "");
    if (!detail.empty()) line += " " + firstCharacters(detail, 200);
    note(line);
    count(answer.status == 429 ? "gateway.busy" : "gateway.failed");
    noteJob(job, false, secondsSince(start));
    return std::nullopt;
}

Mind::StreamResult Mind::stream(const StreamRequest& request, const StreamHandlers& handlers, std::stop_token stop) {
    auto start = clock().steady();
    auto failed = [&](MindError::Kind kind, std::string text, bool countJob) -> StreamResult {
        if (countJob) noteJob(request.job, false, secondsSince(start));
        served(Served::none);
        return MindError{kind, std::move(text)};
    };

    auto base = gateway();
    auto url = base + "/run";
    if (base.empty() || !GatewayAddress::isValidUrl(url) || !GatewayAddress::isSafeForCredentials(url)) {
        note("not configured");
        return failed(MindError::Kind::unavailable, kNotReachableYet, true);
    }
    auto token = accountToken();
    if (!token) {
        note(kNoTokenNote);
        return failed(MindError::Kind::unavailable, kNoAccount, true);
    }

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
    auto text = signedBody(body, *token);
    if (!text) return failed(MindError::Kind::unavailable, kBadRequest, true);

    long status = 0;
    std::string answerText;
    std::string finishReason;
    std::string errorBody;
    bool errorBodyFull = false;
    bool citesDone = false;
    StreamLines lines;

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
        if (line.substr(0, 5) != "data:") return true;
        auto payload = line.substr(5);
        while (!payload.empty() && (payload.front() == ' ' || payload.front() == '\t')) payload.remove_prefix(1);
        while (!payload.empty() && (payload.back() == ' ' || payload.back() == '\t')) payload.remove_suffix(1);
        if (payload.empty() || payload == "[DONE]") return true;
        auto event = json::parse(payload, nullptr, false);
        if (event.is_discarded() || !event.is_object()) return true;
        if (auto tavik = event.find("tavik"); tavik != event.end() && tavik->is_object()) {
            if (auto s = tavik->find("status"); s != tavik->end() && s->is_string()) {
                if (handlers.onStatus) handlers.onStatus(s->get<std::string>());
                return true;
            }
        }
        auto candidates = event.find("candidates");
        if (candidates == event.end() || !candidates->is_array() || candidates->empty()) return true;
        const auto& first = (*candidates)[0];
        if (!first.is_object()) return true;
        auto reason = stringField(first, "finishReason", "");
        if (!reason.empty()) finishReason = reason;
        std::string delta;
        if (auto content = first.find("content"); content != first.end() && content->is_object()) {
            if (auto parts = content->find("parts"); parts != content->end() && parts->is_array()) {
                for (const auto& part : *parts)
                    if (part.is_object()) {
                        if (auto t = part.find("text"); t != part.end() && t->is_string())
                            delta += t->get_ref<const std::string&>();
                    }
            }
        }
        if (!delta.empty()) {
            answerText += delta;
            if (handlers.onDelta) handlers.onDelta(delta);
        }
        return true;
    };

    auto onHead = [&](const HttpResponse& head) {
        status = head.status;
        if (auto cites = head.header("X-Tavik-Cites"); cites && !citesDone) {
            citesDone = true;
            auto list = citesFrom(*cites);
            if (list && !list->empty() && handlers.onCites) handlers.onCites(*list);
        }
        if (status == 200) note("streaming " + head.header("X-Tavik-Tier").value_or(""));
    };

    try {
        HttpClient::stream(runRequest(url, std::move(*text), GatewayLimits::current().stream, stop), onHead,
                           [&](std::string_view bytes) { return lines.feed(bytes, onLine); });
        if (!lines.finish(onLine) && stop.stop_requested()) throw UrlError(UrlErrorCode::cancelled);
    } catch (const UrlError& e) {
        bool readEnough = errorBodyFull && e.is(UrlErrorCode::cancelled) && !stop.stop_requested();
        if (!readEnough) {
            if (e.is(UrlErrorCode::cancelled) || stop.stop_requested()) {
                note("cancelled");
                served(Served::none);
                return MindError{MindError::Kind::cancelled, {}};
            }
            note("unreachable");
            count("gateway.unreachable");
            return failed(MindError::Kind::unavailable, kUnreachable, true);
        }
    }

    if (status == 200) {
        if (hasText(answerText)) {
            if (finishReason == "MAX_TOKENS") count("job." + std::string(jobName(request.job)) + ".truncated");
            served(Served::gateway);
            count("gateway.served");
            noteJob(request.job, true, secondsSince(start));
            return answerText;
        }
        note(finishReason.empty() ? "empty" : "empty " + finishReason);
        count("gateway.failed");
        return failed(MindError::Kind::unavailable, kNoAnswer, true);
    }

    auto reason = stringField(jsonObjectOrEmpty(errorBody), "error", "no answer");
    note(std::to_string(status) + " " + reason);
    if (status == 402) {
        count("gateway.declined");
        count("gateway.declined." + underscored(reason));
        return failed(MindError::Kind::declined, declineText(reason), true);
    }
    if (status == 429) {
        count("gateway.busy");
        return failed(MindError::Kind::unavailable, kBusy, true);
    }
    count("gateway.failed");
    return failed(MindError::Kind::unavailable, kDidNotAnswer, true);
}

}  // namespace tavik
