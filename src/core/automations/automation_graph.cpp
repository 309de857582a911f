#include "core/automations/automation_graph.h"

#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <set>

namespace tavik {

namespace {

using Json = nlohmann::json;

Json parsedSetting(const AutomationMap& config, const std::string& key) {
    const auto found = config.find(key);
    if (found == config.end()) return Json(Json::value_t::discarded);
    return Json::parse(found->second, nullptr, false);
}

// A choice needs all four members, each a string.
bool readChoice(const Json& in, AutomationChoice& out) {
    if (!in.is_object()) return false;
    const auto member = [&in](const char* name, std::string& into) {
        const auto found = in.find(name);
        if (found == in.end() || !found->is_string()) return false;
        into = found->get<std::string>();
        return true;
    };
    return member("id", out.id) && member("title", out.title) && member("type", out.type) && member("url", out.url);
}

std::vector<AutomationChoice> readChoices(const Json& in) {
    if (!in.is_array()) return {};
    std::vector<AutomationChoice> out;
    out.reserve(in.size());
    for (const auto& item : in) {
        AutomationChoice choice;
        if (!readChoice(item, choice)) return {};
        out.push_back(std::move(choice));
    }
    return out;
}

std::string dumpedOrEmptyList(const Json& value) {
    try {
        return value.dump();
    } catch (const Json::exception&) {
        return "[]";  // text that is not UTF-8
    }
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A JSON number as whole percent, cut toward zero and held within range.
std::int64_t shareOf(const Json& share) {
    if (!share.is_number() || share.is_boolean()) return 0;
    if (share.is_number_integer()) {
        if (share.is_number_unsigned()) {
            const auto value = share.get<std::uint64_t>();
            return value > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                       ? std::numeric_limits<std::int64_t>::max()
                       : std::int64_t(value);
        }
        return share.get<std::int64_t>();
    }
    const double value = std::trunc(share.get<double>());
    if (std::isnan(value)) return 0;
    if (value >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}

}  // namespace

void to_json(nlohmann::json& out, const AutomationChoice& choice) {
    out = Json{{"id", choice.id}, {"title", choice.title}, {"type", choice.type}, {"url", choice.url}};
}

void from_json(const nlohmann::json& in, AutomationChoice& choice) {
    AutomationChoice read;
    if (!readChoice(in, read))
        throw Json::type_error::create(302, "a choice needs the string members id, title, type and url", &in);
    choice = std::move(read);
}

void to_json(nlohmann::json& out, const AutomationGalleryCard& card) {
    out = Json{{"id", card.id},
               {"title", card.title},
               {"subtitle", card.subtitle},
               {"imageUrl", card.imageUrl},
               {"buttons", card.buttons}};
}

const std::array<AutomationGraph::ConditionField, 14>& AutomationGraph::conditionFields() {
    static constexpr std::array<ConditionField, 14> rows{{
        {"stage", "stage is"},
        {"not_stage", "stage is not"},
        {"has_tag", "they have the tag"},
        {"no_tag", "they don't have the tag"},
        {"replied", "they replied"},
        {"not_replied", "they have not replied"},
        {"follows", "they follow you"},
        {"not_follows", "they don't follow you"},
        {"answered", "they answered the question"},
        {"not_answered", "they did not answer"},
        {"answer_is", "their answer contains"},
        {"field_is", "a field contains (field: words)"},
        {"field_set", "a field is set"},
        {"field_unset", "a field is empty"},
    }};
    return rows;
}

const std::array<std::string_view, 8>& AutomationGraph::valueFields() {
    static constexpr std::array<std::string_view, 8> rows{"stage",     "not_stage", "has_tag",   "no_tag",
                                                          "answer_is", "field_is",  "field_set", "field_unset"};
    return rows;
}

bool AutomationGraph::isConditionField(std::string_view field) {
    for (const auto& row : conditionFields())
        if (row.key == field) return true;
    return false;
}

bool AutomationGraph::isValueField(std::string_view field) {
    for (const auto key : valueFields())
        if (key == field) return true;
    return false;
}

AutomationMap AutomationGraph::exits(const AutomationNode& node) {
    AutomationMap out;
    const auto parsed = parsedSetting(node.config, "exits");
    if (parsed.is_discarded() || !parsed.is_object()) return out;
    for (const auto& [port, target] : parsed.items()) {
        if (!target.is_string()) return {};
        out[port] = target.get<std::string>();
    }
    return out;
}

std::vector<AutomationGraph::Rule> AutomationGraph::rules(const AutomationNode& node) {
    const auto parsed = parsedSetting(node.config, "rules");
    if (parsed.is_array() && !parsed.empty()) {
        std::vector<Rule> out;
        bool readable = true;
        for (const auto& item : parsed) {
            if (!item.is_object()) {
                readable = false;
                break;
            }
            for (const auto& [key, value] : item.items())
                if (!value.is_string()) readable = false;
            if (!readable) break;
            out.push_back({item.value("field", std::string()), item.value("value", std::string())});
        }
        if (readable) return out;
    }
    const auto field = node.config.find("field");
    if (field == node.config.end() || field->second.empty()) return {};
    const auto value = node.config.find("value");
    return {{field->second, value == node.config.end() ? std::string() : value->second}};
}

std::vector<std::int64_t> AutomationGraph::arms(const AutomationNode& node) {
    const auto parsed = parsedSetting(node.config, "arms");
    if (parsed.is_array() && !parsed.empty()) {
        std::vector<std::int64_t> out;
        for (const auto& item : parsed) {
            if (!item.is_object()) return {50, 50};
            const auto share = item.find("share");
            out.push_back(share == item.end() ? 0 : shareOf(*share));
        }
        return out;
    }
    return {50, 50};
}

std::vector<AutomationPort> AutomationGraph::ports(const AutomationNode& node) {
    std::vector<AutomationPort> out;
    const std::string& kind = node.kind;
    if (kind == "message" || kind == "ask" || kind == "image" || kind == "gallery") {
        const auto choices = AutomationChoices::responses(node.config);
        for (const auto& choice : choices) out.push_back({AutomationChoices::port(choice, node.config), choice.title});
        const auto wait = node.config.find("wait");
        if (!choices.empty() || kind == "ask" || (wait != node.config.end() && wait->second == "1"))
            out.push_back({"noanswer", "No answer"});
    } else if (kind == "condition") {
        const auto list = rules(node);
        for (std::size_t n = 0; n < list.size(); ++n) {
            const Rule& rule = list[n];
            std::string label = rule.field;
            for (const auto& row : conditionFields())
                if (row.key == rule.field) label = std::string(row.wording);
            if (isValueField(rule.field) && !rule.value.empty()) label += " \u201C" + rule.value + "\u201D";
            out.push_back({"rule:" + std::to_string(n), label});
        }
        out.push_back({"false", "Matches none of these"});
        return out;
    } else if (kind == "split") {
        static constexpr std::string_view kArmLetters = "ABCDEF";
        const auto shares = arms(node);
        for (std::size_t n = 0; n < shares.size(); ++n) {
            const std::string letter = n < kArmLetters.size() ? std::string(1, kArmLetters[n]) : std::to_string(n);
            out.push_back({"arm:" + std::to_string(n), letter + " \u00B7 " + std::to_string(shares[n]) + "%"});
        }
        return out;
    } else if (kind == "stop") {
        return out;
    }
    out.push_back({"next", "Next step"});
    return out;
}

std::vector<std::string> AutomationGraph::buttons(const AutomationNode& node) {
    std::vector<std::string> out;
    for (const auto& choice : AutomationChoices::buttons(node.config)) out.push_back(choice.title);
    return out;
}

std::vector<AutomationChoice> AutomationChoices::buttons(const AutomationMap& config) {
    if (const auto found = config.find("messageButtons"); found != config.end()) return decode(found->second);
    const auto buttons = config.find("buttons");
    if (buttons != config.end() && !buttons->second.empty()) return legacy(buttons->second, "button");
    const auto button = config.find("button");
    return button == config.end() ? std::vector<AutomationChoice>{} : legacy(button->second, "button");
}

std::vector<AutomationChoice> AutomationChoices::replies(const AutomationMap& config) {
    if (const auto found = config.find("replyChoices"); found != config.end()) return decode(found->second);
    if (const auto found = config.find("quickReplies"); found != config.end()) return legacy(found->second, "reply");
    return {};
}

std::vector<AutomationChoice> AutomationChoices::galleryButtons(const AutomationMap& config) {
    const auto cards = parsedSetting(config, "cards");
    if (!cards.is_array()) return {};
    for (const auto& card : cards)
        if (!card.is_object()) return {};
    std::vector<AutomationChoice> out;
    for (const auto& card : cards) {
        const auto buttons = card.find("buttons");
        if (buttons == card.end()) continue;
        for (auto& choice : readChoices(*buttons)) out.push_back(std::move(choice));
    }
    return out;
}

std::vector<AutomationChoice> AutomationChoices::responses(const AutomationMap& config) {
    std::vector<AutomationChoice> out;
    for (auto& choice : buttons(config))
        if (choice.type != "web_url") out.push_back(std::move(choice));
    for (auto& choice : replies(config)) out.push_back(std::move(choice));
    for (auto& choice : galleryButtons(config))
        if (choice.type != "web_url") out.push_back(std::move(choice));
    return out;
}

std::string AutomationChoices::port(const AutomationChoice& choice, const AutomationMap& config) {
    if (!config.count("messageButtons") && startsWith(choice.id, "button_")) return "reply:" + choice.title;
    if (config.count("replyChoices")) return "choice:" + choice.id;
    if (startsWith(choice.id, "reply_")) return "reply:" + choice.title;
    return "choice:" + choice.id;
}

AutomationMap AutomationChoices::updating(const AutomationMap& config, const std::vector<AutomationChoice>& buttons,
                                          const std::vector<AutomationChoice>& replies) {
    AutomationNode holder;
    holder.config = config;
    AutomationMap table = AutomationGraph::exits(holder);

    for (const auto& choice : responses(config)) {
        const std::string oldPort = port(choice, config);
        const std::string newPort = "choice:" + choice.id;
        const auto found = table.find(oldPort);
        if (found == table.end() || oldPort == newPort) continue;
        std::string target = found->second;
        table.erase(found);
        table[newPort] = std::move(target);
    }

    std::set<std::string> surviving;
    for (const auto& choice : buttons)
        if (choice.type != "web_url") surviving.insert("choice:" + choice.id);
    for (const auto& choice : replies) surviving.insert("choice:" + choice.id);
    for (auto it = table.begin(); it != table.end();) {
        if (startsWith(it->first, "choice:") && !surviving.count(it->first))
            it = table.erase(it);
        else
            ++it;
    }

    const auto titles = [](const std::vector<AutomationChoice>& choices) {
        std::string out;
        for (std::size_t i = 0; i < choices.size(); ++i) {
            if (i) out += ',';
            out += choices[i].title;
        }
        return out;
    };
    AutomationMap out = config;
    out["exits"] = encode(table);
    out["messageButtons"] = encode(buttons);
    out["replyChoices"] = encode(replies);
    out["buttons"] = titles(buttons);
    out["button"] = "";
    out["quickReplies"] = titles(replies);
    return out;
}

std::vector<AutomationChoice> AutomationChoices::legacy(std::string_view text, std::string_view prefix) {
    std::vector<AutomationChoice> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string title = utf8::trimmed(text.substr(start, comma - start), true);
        if (!title.empty()) {
            std::string id = std::string(prefix) + "_" + std::to_string(out.size());
            out.push_back({std::move(id), std::move(title), "postback", ""});
        }
        start = comma + 1;
    }
    return out;
}

std::vector<AutomationChoice> AutomationChoices::decode(std::string_view json) {
    return readChoices(Json::parse(json, nullptr, false));
}

std::string AutomationChoices::encode(const std::vector<AutomationChoice>& choices) {
    return dumpedOrEmptyList(Json(choices));
}

std::string AutomationChoices::encode(const std::vector<AutomationGalleryCard>& cards) {
    return dumpedOrEmptyList(Json(cards));
}

std::string AutomationChoices::encode(const AutomationMap& exits) { return dumpedOrEmptyList(Json(exits)); }

}  // namespace tavik
