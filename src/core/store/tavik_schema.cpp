#include "core/store/tavik_schema.h"

#include <map>

namespace tavik {

namespace {

// Handles quoted for an SQL IN list. They are our own constants, never input.
std::string quotedHandles() {
    std::string out;
    for (const auto& handle : TavikSchema::testHandles()) {
        if (!out.empty()) out += ",";
        out += "'" + handle + "'";
    }
    return out;
}

}  // namespace

const std::vector<TavikSchema::Stage>& TavikSchema::stages() {
    static const std::vector<Stage> list = {
        {"new_conversation", "New convo", -1, "conversation", std::nullopt},
        {"new_lead", "New lead", 0, "open", 4},
        {"in_contact", "In contact", 1, "open", 12},
        {"qualified", "Qualified", 2, "open", 24},
        {"call_booked", "Call booked", 3, "open", std::nullopt},
        {"deposit", "Deposit", 4, "open", std::nullopt},
        {"won", "Won", 5, "won", std::nullopt},
        {"no_show", "No show", 6, "lost", 24},
        {"unqualified", "Unqualified", 7, "lost", std::nullopt},
        {"lost", "Lost", 8, "lost", std::nullopt},
        {"ghosted", "Ghost", 9, "open", std::nullopt},
        {"spam", "Spam", 10, "junk", std::nullopt},
        {"automation", "Automation", 11, "junk", std::nullopt},
    };
    return list;
}

const std::vector<std::string>& TavikSchema::pipelineKeys() {
    static const std::vector<std::string> keys = {"new_lead",    "in_contact", "qualified",
                                                  "call_booked", "deposit",    "won"};
    return keys;
}

const std::set<std::string>& TavikSchema::testHandles() {
    // The business's own account.
    static const std::set<std::string> handles = {"tavikapp"};
    return handles;
}

const std::string& TavikSchema::sqlTestPeople() {
    static const std::string sql =
        "(SELECT id FROM people WHERE LOWER(LTRIM(IFNULL(handle,''),'@')) IN (" + quotedHandles() + "))";
    return sql;
}

std::string TavikSchema::sqlNotTest(std::string_view person) {
    std::string sql = " AND LOWER(LTRIM(IFNULL(";
    sql += person;
    sql += ".handle,''),'@')) NOT IN (";
    sql += quotedHandles();
    sql += ")";
    return sql;
}

std::string TavikSchema::sqlEventMoneyIsReal(std::string_view event) {
    std::string sql = "NOT (IFNULL(";
    sql += event;
    sql += ".ref_table,'') = 'payments' AND NOT EXISTS (\n    SELECT 1 FROM payments py WHERE py.id = ";
    sql += event;
    sql += ".ref_id AND IFNULL(py.verified,'') <> ''))";
    return sql;
}

std::string TavikSchema::episodeKey(std::string_view person, std::string_view thread, int64_t episode) {
    std::string key = "person/";
    key += person;
    key += "/thread/";
    key += thread;
    key += "/ep/";
    key += std::to_string(episode);
    return key;
}

std::string TavikSchema::personKey(std::string_view person) {
    std::string key = "person/";
    key += person;
    return key;
}

std::string TavikSchema::scopeName(std::string_view channel, std::string_view person) {
    std::string prefix;
    if (channel == "instagram") {
        prefix = "DMs with ";
    } else if (channel == "email") {
        prefix = "Email with ";
    } else if (channel == "call") {
        prefix = "Calls with ";
    } else if (channel == "capture") {
        prefix = "Captures about ";
    } else {
        prefix = "Notes on ";
    }
    prefix += person;
    return prefix;
}

std::string TavikSchema::stageKey(std::string_view s) {
    // The table's label for this stage is the short "New convo"; the long
    // form is still in use and is mapped by hand.
    if (s == "New conversation") return "new_conversation";
    for (const auto& stage : stages()) {
        if (s == stage.key || s == stage.label) return stage.key;
    }
    return std::string(s);
}

std::optional<std::string> TavikSchema::stageCaption(std::string_view s) {
    static const std::map<std::string, std::string, std::less<>> captions = {
        {"new_conversation", "Buying interest has not been established yet"},
        {"new_lead", "Interest in your offer, not yet qualified"},
        {"in_contact", "Conversation underway"},
        {"qualified", "A fit for your offer"},
        {"call_booked", "Booking confirmed"},
        {"deposit", "Part paid, not closed"},
        {"won", "Marked as a closed deal"},
        {"no_show", "Did not attend the call"},
        {"unqualified", "Not a fit for your offer"},
        {"lost", "No longer pursuing the offer"},
        {"ghosted", "Gone quiet after your message"},
        {"spam", "Junk, outside the sales pipeline"},
        {"automation", "Another account\u2019s automation"},
    };
    const auto it = captions.find(stageKey(s));
    if (it == captions.end()) return std::nullopt;
    return it->second;
}

}  // namespace tavik
