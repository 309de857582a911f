#include "core/automations/automation_readiness.h"

#include "core/automations/automation_graph.h"
#include "core/platform/graphemes.h"
#include "core/util/utf8.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <memory>
#include <optional>
#include <set>

namespace tavik {

namespace {

using Json = nlohmann::json;

// Instagram's limits, in user-perceived characters.
constexpr std::size_t kReadyTextWithButtons = 640;
constexpr std::size_t kReadyTextAlone = 1000;
constexpr std::size_t kReadyCardLine = 80;
constexpr std::size_t kReadyChoiceTitle = 20;
constexpr std::size_t kReadyMaxButtons = 3;
constexpr std::size_t kReadyMaxQuickReplies = 13;
constexpr std::size_t kReadyMaxCards = 10;

const std::string* readySetting(const AutomationMap& config, const std::string& key) {
    const auto found = config.find(key);
    return found == config.end() ? nullptr : &found->second;
}

bool readyBlank(const std::string* value) { return !value || utf8::trimmed(*value, true).empty(); }

bool readyBlank(const AutomationMap& config, const std::string& key) { return readyBlank(readySetting(config, key)); }

// Present with some text (white space counts as text).
bool readyFilled(const AutomationMap& config, const std::string& key) {
    const std::string* value = readySetting(config, key);
    return value && !value->empty();
}

std::size_t readyLength(const AutomationMap& config, const std::string& key) {
    const std::string* value = readySetting(config, key);
    return value ? graphemeCount(*value) : 0;
}

// A decimal number with nothing around it ("inf" included, as a number).
std::optional<double> readyNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "^[a-z][a-z0-9_]{0,31}$", on the text as stored.
bool readyFieldName(std::string_view name) {
    if (name.empty() || name.size() > 32 || name.front() < 'a' || name.front() > 'z') return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

struct ReadyUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct ReadyUrl {
    std::string scheme;
    bool host = false;
    bool credentials = false;
};

// The parts of an absolute URL that the checks look at; nothing when it does
// not parse. The scheme is compared as written: "HTTPS:" is not "https".
std::optional<ReadyUrl> readyUrl(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::unique_ptr<CURLU, ReadyUrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    ReadyUrl out;
    out.scheme = text.substr(0, colon);
    // libcurl forgives "https:/x" and "https:///x" as a host x; written that
    // way the address names no host.
    const bool authority = text.compare(colon + 1, 2, "//") == 0 && text.size() > colon + 3 && text[colon + 3] != '/';
    char* part = nullptr;
    if (authority && curl_url_get(url.get(), CURLUPART_HOST, &part, 0) == CURLUE_OK && part && *part) out.host = true;
    curl_free(part);
    part = nullptr;
    if (curl_url_get(url.get(), CURLUPART_USER, &part, 0) == CURLUE_OK) out.credentials = true;
    curl_free(part);
    part = nullptr;
    if (curl_url_get(url.get(), CURLUPART_PASSWORD, &part, 0) == CURLUE_OK) out.credentials = true;
    curl_free(part);
    return out;
}

bool readyHttps(const std::string* text) {
    if (!text) return false;
    const auto url = readyUrl(*text);
    return url && url->host && url->scheme == "https";
}

bool readyWeb(const std::string& text, bool refuseCredentials) {
    const auto url = readyUrl(text);
    if (!url || !url->host || (url->scheme != "https" && url->scheme != "http")) return false;
    return !(refuseCredentials && url->credentials);
}

class ReadyStep {
public:
    ReadyStep(std::vector<AutomationReadiness::Issue>& out, const AutomationNode& node, std::size_t number)
        : out_(out), node_(node), config_(node.config), number_(number) {}

    void check(const std::set<std::string>& ids) {
        byKind();
        if (kind() == "message" || kind() == "ask" || kind() == "image") replyChoices();
        media();
        if (kind() == "gallery") galleryButtons();
        links(ids);
    }

private:
    const std::string& kind() const { return node_.kind; }

    void add(const std::string& sentence) {
        out_.push_back({node_.id, "Step " + std::to_string(number_) + ": " + sentence});
    }

    void byKind() {
        const std::string& k = kind();
        if (k == "message" || k == "ask") {
            if (readyBlank(config_, "text")) add("write the message.");
        } else if (k == "resource") {
            if (readyBlank(config_, "linkId")) add("choose a resource.");
        } else if (k == "voice") {
            if (readyBlank(config_, "audioUrl")) add("record or upload a voice note.");
        } else if (k == "image") {
            if (readyBlank(config_, "imageUrl")) add("add an image.");
        } else if (k == "video") {
            if (readyBlank(config_, "videoUrl")) add("add a video.");
        } else if (k == "gallery") {
            galleryCards();
        } else if (k == "condition") {
            conditionRules();
        } else if (k == "split") {
            splitPaths();
        } else if (k == "handoff") {
            if (readyFilled(config_, "hours")) {
                const auto hours = readyNumber(*readySetting(config_, "hours"));
                if (!hours || !(*hours > 0)) add("enter a positive handoff wait time.");
            }
        } else if (k == "set_field") {
            // One sentence per step kind: the first that applies.
            const std::string* field = readySetting(config_, "field");
            if (readyBlank(config_, "field"))
                add("name the field to save.");
            else if (readyBlank(config_, "value"))
                add("enter the value to save.");
            else if (field && !readyFieldName(*field))
                add("use a field name with lowercase letters, numbers, and underscores.");
        } else if (k == "tag" || k == "untag") {
            if (readyBlank(config_, "tag")) add("choose a tag.");
        } else if (k == "goto") {
            if (readyBlank(config_, "automationId")) add("choose the next automation.");
        } else if (k == "webhook") {
            if (!readyHttps(readySetting(config_, "url"))) add("enter a valid web address.");
        } else if (k == "delay") {
            const std::string* minutes = readySetting(config_, "minutes");
            if (readyBlank(config_, "until") && minutes) {
                const auto value = readyNumber(*minutes);
                if (!value || !(*value >= 0)) add("enter a valid wait time.");
            }
        }
    }

    void galleryCards() {
        const std::string* text = readySetting(config_, "cards");
        const Json cards = text ? Json::parse(*text, nullptr, false) : Json(Json::value_t::discarded);
        bool readable = cards.is_array() && !cards.empty() && cards.size() <= kReadyMaxCards;
        if (readable)
            for (const auto& card : cards) readable = readable && card.is_object();
        if (!readable) {
            add("add 1\u201310 gallery cards.");
            return;
        }
        const auto stringMember = [](const Json& card, const char* name) {
            const auto found = card.find(name);
            return found != card.end() && found->is_string() ? found->get<std::string>() : std::string();
        };
        for (const auto& card : cards) {
            const std::string title = stringMember(card, "title");
            const std::string subtitle = stringMember(card, "subtitle");
            if (readyBlank(&title) || graphemeCount(title) > kReadyCardLine || graphemeCount(subtitle) > kReadyCardLine)
                add("each gallery card needs a title and up to 80 characters per line.");
            const std::string imageUrl = stringMember(card, "imageUrl");
            if (!readyHttps(&imageUrl)) add("upload an image for every gallery card.");
            const auto buttons = card.find("buttons");
            if (buttons != card.end() && buttons->is_array() && buttons->size() > kReadyMaxButtons)
                add("use up to 3 buttons per gallery card.");
        }
    }

    void conditionRules() {
        std::vector<AutomationGraph::Rule> rules;
        if (const std::string* text = readySetting(config_, "rules")) {
            const Json parsed = Json::parse(*text, nullptr, false);
            bool readable = parsed.is_array();
            if (readable) {
                for (const auto& item : parsed) {
                    if (!item.is_object()) readable = false;
                    if (!readable) break;
                    for (const auto& [key, value] : item.items()) readable = readable && value.is_string();
                    if (!readable) break;
                    rules.push_back({item.value("field", std::string()), item.value("value", std::string())});
                }
            }
            if (!readable) rules.clear();
        } else if (const std::string* field = readySetting(config_, "field")) {
            const std::string* value = readySetting(config_, "value");
            rules.push_back({*field, value ? *value : std::string()});
        }
        bool known = !rules.empty();
        bool valued = true;
        for (const auto& rule : rules) {
            if (!AutomationGraph::isConditionField(rule.field)) known = false;
            if (AutomationGraph::isValueField(rule.field) && readyBlank(&rule.value)) valued = false;
        }
        if (!known) add("choose a condition to check.");
        if (!valued) add("complete each condition\u2019s value.");
    }

    void splitPaths() {
        const std::string* text = readySetting(config_, "arms");
        if (!text) return;
        const Json arms = Json::parse(*text, nullptr, false);
        bool right = arms.is_array() && arms.size() >= 2 && arms.size() <= 6;
        double total = 0;
        if (right) {
            for (const auto& arm : arms) {
                if (!arm.is_object()) {
                    right = false;
                    break;
                }
                for (const auto& [key, value] : arm.items())
                    if (!value.is_number() || value.is_boolean()) right = false;
                const auto share = arm.find("share");
                if (!right || share == arm.end() || share->get<double>() < 0) {
                    right = false;
                    break;
                }
                total += share->get<double>();
            }
        }
        if (!right || !(total > 0)) add("add 2\u20136 paths with a positive total weight.");
    }

    void replyChoices() {
        for (const char* key : {"messageButtons", "replyChoices"}) {
            const std::string* text = readySetting(config_, key);
            if (!text) continue;
            const Json parsed = Json::parse(*text, nullptr, false);
            bool readable = parsed.is_array();
            if (readable) readable = AutomationChoices::decode(*text).size() == parsed.size();
            if (!readable) add("rebuild its invalid message choices.");
        }
        const auto buttons = AutomationChoices::buttons(config_);
        const auto replies = AutomationChoices::replies(config_);
        if (buttons.size() > kReadyMaxButtons) add("use no more than 3 buttons.");
        if (replies.size() > kReadyMaxQuickReplies) add("use no more than 13 quick replies.");
        if (!buttons.empty() && !replies.empty()) add("choose buttons or quick replies, not both.");

        std::vector<std::string> seen;
        auto each = [&](const AutomationChoice& choice) {
            if (readyBlank(&choice.title) || graphemeCount(choice.title) > kReadyChoiceTitle)
                add("each choice needs a label of 1\u201320 characters.");
            std::string label = utf8::lower(utf8::trimmed(choice.title, false));
            for (const auto& earlier : seen)
                if (earlier == label) {
                    add("give each choice a different label.");
                    break;
                }
            seen.push_back(std::move(label));
            if (choice.type == "web_url" && !readyWeb(choice.url, true))
                add("enter a valid website address for the button.");
        };
        for (const auto& choice : buttons) each(choice);
        for (const auto& choice : replies) each(choice);

        if (kind() == "message" || kind() == "ask") {
            const std::size_t limit = buttons.empty() ? kReadyTextAlone : kReadyTextWithButtons;
            if (std::max(readyLength(config_, "text"), readyLength(config_, "textB")) > limit)
                add("keep the message within " + std::to_string(limit) + " characters.");
        }
        if (kind() == "image" &&
            std::max(readyLength(config_, "title"), readyLength(config_, "subtitle")) > kReadyCardLine)
            add("keep card titles and subtitles within 80 characters.");
        if (kind() == "ask" && readyFilled(config_, "capture") && !readyFieldName(*readySetting(config_, "capture")))
            add("choose a valid field name for the answer.");
        if (kind() == "image" && !buttons.empty() && readyBlank(config_, "title"))
            add("add a title to the image card.");
        if (readyFilled(config_, "timeoutMinutes")) {
            const auto minutes = readyNumber(*readySetting(config_, "timeoutMinutes"));
            if (!minutes || !(*minutes > 0)) add("enter a positive reply wait time.");
        }
    }

    void media() {
        const char* key = kind() == "image"   ? "imageUrl"
                          : kind() == "voice" ? "audioUrl"
                          : kind() == "video" ? "videoUrl"
                                              : nullptr;
        if (key && !readyHttps(readySetting(config_, key))) add("upload media or enter its HTTPS address.");
    }

    void galleryButtons() {
        for (const auto& choice : AutomationChoices::galleryButtons(config_)) {
            if (readyBlank(&choice.title) || graphemeCount(choice.title) > kReadyChoiceTitle)
                add("gallery buttons need labels of 1\u201320 characters.");
            if (choice.type == "web_url" && !readyWeb(choice.url, false))
                add("enter each gallery button\u2019s website address.");
        }
    }

    void links(const std::set<std::string>& ids) {
        std::set<std::string> targets{node_.nextId, node_.branchId};
        for (const auto& [port, target] : AutomationGraph::exits(node_)) targets.insert(target);
        for (const auto& target : targets)
            if (!target.empty() && !ids.count(target)) add("reconnect its missing next step.");
    }

    std::vector<AutomationReadiness::Issue>& out_;
    const AutomationNode& node_;
    const AutomationMap& config_;
    std::size_t number_;
};

}  // namespace

std::vector<AutomationReadiness::Issue> AutomationReadiness::issues(const Automation& rule,
                                                                    const std::vector<AutomationNode>& nodes) {
    std::vector<Issue> out;
    if (nodes.empty()) out.push_back({"", "Add at least one step."});
    if (rule.triggerKind == "dm_keyword" && readyBlank(rule.trigger, "words"))
        out.push_back({"", "Choose the words that start this automation."});
    if (rule.triggerKind == "lead_event") {
        const std::string* event = readySetting(rule.trigger, "event");
        if (event && (*event == "tag_added" || *event == "stage_changed") && readyBlank(rule.trigger, "value"))
            out.push_back({"", "Choose the tag or stage that starts this automation."});
    }
    std::set<std::string> ids;
    for (const auto& node : nodes) ids.insert(node.id);
    for (std::size_t i = 0; i < nodes.size(); ++i) ReadyStep(out, nodes[i], i + 1).check(ids);
    return out;
}

}  // namespace tavik
