#include "core/automations/automation_summary.h"

#include "core/automations/automation_graph.h"
#include "core/automations/automation_store.h"
#include "core/automations/automation_vocabulary.h"
#include "core/health/health_log.h"
#include "core/net/public_host_guard.h"
#include "core/util/ascii.h"
#include "core/util/utf8.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <optional>

namespace tavik {
namespace {

constexpr std::string_view kOpen = "\u201C";
constexpr std::string_view kClose = "\u201D";

std::string curly(std::string_view text) { return std::string(kOpen) + std::string(text) + std::string(kClose); }

// The stored value, or nothing when the key is absent.
const std::string* configValue(const AutomationMap& config, const std::string& key) {
    const auto found = config.find(key);
    return found == config.end() ? nullptr : &found->second;
}
std::string configText(const AutomationMap& config, const std::string& key) {
    const auto* v = configValue(config, key);
    return v ? *v : std::string();
}
// Trimmed of white space at both ends, not of line breaks.
std::string configTrimmed(const AutomationMap& config, const std::string& key) {
    return utf8::trimmed(configText(config, key), false);
}

// A decimal integer with an optional sign and nothing around it.
std::optional<std::int64_t> configInteger(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

std::string fieldWording(std::string_view field) {
    for (const auto& row : AutomationGraph::conditionFields())
        if (row.key == field) return std::string(row.wording);
    return {};
}

// ---- The installed link reader

struct ResourceHook {
    std::mutex lock;
    AutomationSummary::Resources reader;
    bool noted = false;
};
ResourceHook& resourceHook() {
    static ResourceHook* h = new ResourceHook;
    return *h;
}

// The parts of an address, parsed without any name lookup; nothing when it
// is not an address with a scheme.
struct Parsed {
    std::string scheme;
    std::string host;
};
std::optional<Parsed> parseAddress(const std::string& text) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    Parsed out;
    const auto part = [&](CURLUPart which, std::string& into) {
        char* got = nullptr;
        if (curl_url_get(url.get(), which, &got, 0) == CURLUE_OK && got) into = got;
        curl_free(got);
    };
    part(CURLUPART_SCHEME, out.scheme);
    part(CURLUPART_HOST, out.host);
    // An IPv6 literal is written in brackets; its host is what is inside.
    if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']')
        out.host = out.host.substr(1, out.host.size() - 2);
    return out;
}

bool hostEndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A host the webhook must not post to. Numeric hosts (IPv6 literals, IPv4
// in any shorthand, which the parser writes in dotted form) follow the
// address rules of outside fetches; names follow the local-name rules.
bool webhookBlockedHost(std::string host) {
    if (host.find(':') != std::string::npos) return PublicHost::isPrivate(host);
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return PublicHost::isPrivate(host);
    if (!host.empty() && host.back() == '.') host.pop_back();  // "localhost." is localhost
    return host == "localhost" || hostEndsWith(host, ".local") || hostEndsWith(host, ".internal");
}

// Goto and resource targets, read at most once per call: from the given
// lists, or on first need from the store and the installed link reader.
class Lookup {
public:
    explicit Lookup(const AutomationSummary::Sources& sources) : given_(&sources) {}
    explicit Lookup(const AutomationStore& store) : store_(&store) {}

    std::string automationName(const std::string& id) {
        for (const auto& automation : automations())
            if (automation.id == id) return automation.name;
        return {};
    }
    const AutomationSummary::ResourceLink* link(const std::string& id) {
        for (const auto& link : links())
            if (link.id == id) return &link;
        return nullptr;
    }

private:
    const std::vector<Automation>& automations() {
        if (given_) return given_->automations;
        if (!read_.automations) read_.automations = store_->all(true);
        return *read_.automations;
    }
    const std::vector<AutomationSummary::ResourceLink>& links() {
        if (given_) return given_->links;
        if (!read_.links) read_.links = AutomationSummary::resources();
        return *read_.links;
    }

    const AutomationSummary::Sources* given_ = nullptr;
    const AutomationStore* store_ = nullptr;
    struct {
        std::optional<std::vector<Automation>> automations;
        std::optional<std::vector<AutomationSummary::ResourceLink>> links;
    } read_;
};

std::string conditionSummary(const AutomationMap& config) {
    const std::string field = configText(config, "field");
    if (field.empty()) return "Nothing chosen yet";
    std::string words = fieldWording(field);
    if (words.empty()) words = "something";
    const std::string v = configText(config, "value");
    if (AutomationGraph::isValueField(field) && !v.empty()) return "Only if " + words + " " + curly(v);
    return "Only if " + words;
}

std::string splitSummary(const AutomationNode& node) {
    std::string out;
    for (const auto share : AutomationGraph::arms(node)) {
        if (!out.empty()) out += " / ";
        out += std::to_string(share) + "%";
    }
    return out;
}

std::string summaryLine(const AutomationNode& node, Lookup&& lookup) {
    const AutomationMap& c = node.config;
    const std::string& kind = node.kind;
    const auto text = [&](const char* key) { return configText(c, key); };
    const auto orElse = [&](const char* key, const char* fallback) {
        const auto* v = configValue(c, key);
        return v ? *v : std::string(fallback);
    };
    if (kind == "message") return text("text").empty() ? "Nothing written yet" : curly(text("text"));
    if (kind == "delay") {
        if (!text("until").empty())
            return "Until " + text("until") + (text("tz").empty() ? "" : " (" + text("tz") + ")");
        return orElse("minutes", "60") + " minutes";
    }
    if (kind == "untag") return text("tag").empty() ? "No tag chosen" : "Removes " + curly(text("tag"));
    if (kind == "tag") return text("tag").empty() ? "No tag chosen" : "Adds " + curly(text("tag"));
    if (kind == "goto") {
        const std::string name = lookup.automationName(text("automationId"));
        return name.empty() ? "No automation chosen" : "Goes to " + name;
    }
    if (kind == "image") {
        if (text("imageUrl").empty()) return "No image attached";
        return text("title").empty() ? "An image" : "Card: " + text("title");
    }
    if (kind == "video") return text("videoUrl").empty() ? "No video attached" : "A video";
    if (kind == "gallery") return "A swipeable gallery";
    if (kind == "set_field") return "Save " + orElse("field", "a field");
    if (kind == "stop") return "End the sequence here";
    if (kind == "resource") {
        const auto* link = lookup.link(text("linkId"));
        return !link || link->label.empty() ? "No resource chosen" : "Sends " + link->label;
    }
    if (kind == "notify") return "Posts in #general";
    if (kind == "ask") {
        const std::string question = text("text");
        if (question.empty()) return "No question written yet";
        if (!text("capture").empty()) return "Asks for their " + text("capture") + ": " + curly(question);
        return "Asks " + curly(question);
    }
    if (kind == "handoff") return "Waits " + orElse("hours", "24") + "h after a human's last message";
    if (kind == "webhook")
        return text("url").empty() ? "No address set" : "Posts to " + AutomationSummary::host(text("url"));
    if (kind == "split") return splitSummary(node);
    if (kind == "condition") return conditionSummary(c);
    if (kind == "voice") {
        for (const auto& row : AutomationStepKind::table())
            if (row.kind == "voice") return std::string(row.description);
    }
    return {};
}

AutomationSummary::CardFields summaryFields(const AutomationNode& node, Lookup&& lookup) {
    using Fields = AutomationSummary::CardFields;
    const AutomationMap& c = node.config;
    const std::string& kind = node.kind;
    const auto t = [&](const char* key) { return configTrimmed(c, key); };
    const auto number = [&](const char* key, std::int64_t fallback) {
        return configInteger(t(key)).value_or(fallback);
    };
    if (kind == "delay") {
        const std::int64_t minutes = number("minutes", 60);
        return Fields{{"minutes", minutes},
                      {"until", t("until")},
                      {"tz", t("tz")},
                      {"crossesWindow", t("until").empty() && minutes > 1440}};
    }
    if (kind == "tag" || kind == "untag") return Fields{{"tag", t("tag")}};
    if (kind == "goto") return Fields{{"gotoName", lookup.automationName(t("automationId"))}};
    if (kind == "resource") {
        const auto* link = lookup.link(t("linkId"));
        if (!link)
            return Fields{
                {"resourceName", std::string()}, {"resourceDesc", std::string()}, {"resourceArt", std::string()}};
        std::string desc = link->ogDescription;
        if (desc.empty())
            desc = !link->ogTitle.empty() && link->ogTitle != link->label ? link->ogTitle : link->targetURL;
        return Fields{{"resourceName", link->label},
                      {"resourceDesc", desc},
                      {"resourceArt", link->bgImagePath.empty() ? link->ogImagePath : link->bgImagePath}};
    }
    if (kind == "image")
        return Fields{{"imageUrl", t("imageUrl")},
                      {"imageTitle", t("title")},
                      {"imageSubtitle", t("subtitle")},
                      {"imageButtons", AutomationGraph::buttons(node)}};
    if (kind == "voice") return Fields{{"seconds", number("seconds", 0)}, {"hasAudio", !t("audioUrl").empty()}};
    if (kind == "handoff") {
        const std::int64_t asked = number("hours", 24);
        return Fields{{"hours", std::clamp<std::int64_t>(asked, 1, 24)}, {"hoursAsked", asked}};
    }
    if (kind == "webhook") {
        const std::string url = t("url");
        return Fields{{"host", url.empty() ? std::string() : AutomationSummary::host(url)},
                      {"url", url},
                      {"hasSecret", !t("secret").empty()},
                      {"webhookState", AutomationSummary::webhookState(url)}};
    }
    if (kind == "notify")
        return Fields{{"notifyText", t("text")}, {"notifyVia", AutomationNotifyVia::key(t("notifyVia"))}};
    if (kind == "condition") {
        std::vector<AutomationMap> rules;
        for (const auto& rule : AutomationGraph::rules(node)) {
            std::string name = fieldWording(rule.field);
            rules.push_back({{"name", name.empty() ? rule.field : name},
                             {"value", AutomationGraph::isValueField(rule.field) ? rule.value : std::string()}});
        }
        return Fields{{"rules", std::move(rules)}};
    }
    if (kind == "split") return Fields{{"arms", AutomationGraph::arms(node)}};
    if (kind == "ask") return Fields{{"capture", t("capture")}, {"timeoutMinutes", number("timeoutMinutes", 1440)}};
    return {};
}

}  // namespace

void AutomationSummary::installResources(Resources resources) {
    std::lock_guard guard(resourceHook().lock);
    resourceHook().reader = std::move(resources);
}

std::vector<AutomationSummary::ResourceLink> AutomationSummary::resources() {
    Resources reader;
    bool note = false;
    {
        std::lock_guard guard(resourceHook().lock);
        reader = resourceHook().reader;
        if (!reader && !resourceHook().noted) note = resourceHook().noted = true;
    }
    if (note) HealthLog::shared().note("automations", kNoLinksNote, false);
    return reader ? reader() : std::vector<ResourceLink>{};
}

void AutomationSummary::resetForTesting() {
    std::lock_guard guard(resourceHook().lock);
    resourceHook().reader = nullptr;
    resourceHook().noted = false;
}

AutomationSummary::Sources AutomationSummary::read(const AutomationStore& store) {
    return Sources{store.all(true), resources()};
}

std::string AutomationSummary::line(const AutomationNode& node) { return line(node, AutomationStore::shared()); }
std::string AutomationSummary::line(const AutomationNode& node, const AutomationStore& store) {
    return summaryLine(node, Lookup(store));
}
std::string AutomationSummary::line(const AutomationNode& node, const Sources& sources) {
    return summaryLine(node, Lookup(sources));
}

AutomationSummary::CardFields AutomationSummary::cardFields(const AutomationNode& node) {
    return cardFields(node, AutomationStore::shared());
}
AutomationSummary::CardFields AutomationSummary::cardFields(const AutomationNode& node, const AutomationStore& store) {
    return summaryFields(node, Lookup(store));
}
AutomationSummary::CardFields AutomationSummary::cardFields(const AutomationNode& node, const Sources& sources) {
    return summaryFields(node, Lookup(sources));
}

std::string AutomationSummary::webhookState(std::string_view url) {
    const std::string text = utf8::trimmed(url, false);
    if (text.empty()) return "unset";
    const auto parsed = parseAddress(text);
    if (!parsed || asciiLower(parsed->scheme) != "https" || parsed->host.empty()) return "blocked";
    return webhookBlockedHost(asciiLower(parsed->host)) ? "blocked" : "ok";
}

std::string AutomationSummary::host(std::string_view url) {
    const std::string text(url);
    const auto parsed = parseAddress(text);
    return parsed && !parsed->host.empty() ? parsed->host : text;
}

}  // namespace tavik
