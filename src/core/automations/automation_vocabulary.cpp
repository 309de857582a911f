#include "core/automations/automation_vocabulary.h"

#include "core/util/utf8.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

namespace tavik {

namespace {

// A decimal integer with an optional sign and nothing around it; nothing for
// anything else, an out-of-range number included.
std::optional<std::int64_t> vocabularyInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    constexpr std::uint64_t kVocabularyIntMax = std::uint64_t(INT64_MAX);
    if (!negative && magnitude > kVocabularyIntMax) return std::nullopt;
    if (negative && magnitude > kVocabularyIntMax + 1) return std::nullopt;
    return negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
}

// The value under `key`, or nothing when the key is absent.
const std::string* vocabularySetting(const AutomationMap& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

std::string vocabularyValue(const AutomationMap& map, const std::string& key, std::string_view fallback = {}) {
    const std::string* value = vocabularySetting(map, key);
    return value ? *value : std::string(fallback);
}

// The audience of a broadcast or schedule: tag and stage, each when not empty.
std::vector<std::string> audienceParts(const AutomationMap& trigger) {
    std::vector<std::string> parts;
    const std::string tag = vocabularyValue(trigger, "tag");
    const std::string stage = vocabularyValue(trigger, "stage");
    if (!tag.empty()) parts.push_back("tagged \u201C" + tag + "\u201D");
    if (!stage.empty()) parts.push_back("in " + stage);
    return parts;
}

std::string joinedWords(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

struct TriggerKindRow {
    std::string_view kind;
    std::string_view title;
};

constexpr std::array<TriggerKindRow, 9> kTriggerKindTitles{{
    {"dm_keyword", "Instagram DM"},
    {"first_dm", "New Lead"},
    {"story_reply", "Story Reply"},
    {"comment", "Instagram Comment"},
    {"story_mention", "Story Mention"},
    {"entry", "Instagram Entry"},
    {"fallback", "Default Reply"},
    {"broadcast", "Broadcast"},
    {"schedule", "On a Schedule"},
}};

}  // namespace

const std::array<AutomationStepKind::Row, 18>& AutomationStepKind::table() {
    static constexpr std::array<Row, 18> rows{{
        {"message", "Send Message", "text.bubble", "Send the message when this automation is live."},
        {"resource", "Send Resource", "link", "One of your tracked links, minted for this person."},
        {"voice", "Send Voice Note", "waveform", "An audio file, hosted once and sent as a voice note."},
        {"delay", "Wait", "clock", "Hold the sequence for a while before the next step."},
        {"condition", "Condition", "line.3.horizontal.decrease",
         "Each rule is its own branch; whoever matches none takes the last one."},
        {"tag", "Add Tag", "tag", "Files the lead under this rule without saying anything to them."},
        {"notify", "Tell Team", "bell", "Posts in #general and @-mentions whoever owns them."},
        {"ask", "Ask a Question", "questionmark.bubble",
         "A question with quick replies. The rule waits for the answer, and can collect an email or phone."},
        {"handoff", "Hand to a Human", "hand.raised",
         "Parks the rule while somebody writes; carries on once they go quiet."},
        {"untag", "Remove Tag", "tag.slash", "Takes a tag off the lead."},
        {"goto", "Go to Automation", "arrow.right.circle",
         "Ends this rule and starts another one for the same person."},
        {"image", "Send Image", "photo",
         "A picture from an https address. Give it a title and it becomes a card with buttons."},
        {"video", "Send Video", "video", "Upload a video or use a hosted MP4."},
        {"gallery", "Send Gallery", "rectangle.stack", "Swipeable cards with images, text, and buttons."},
        {"set_field", "Save a Field", "square.and.pencil",
         "Save a value on the lead for later messages and conditions."},
        {"stop", "End Automation", "stop.circle", "End this sequence here without sending another message."},
        {"webhook", "Send to a Webhook", "arrow.up.right.square",
         "Posts the lead's facts to an https address you run."},
        {"split", "Split Test", "arrow.triangle.branch",
         "Sends each person down one arm, by a share you set; the arms are measured against each other."},
    }};
    return rows;
}

namespace {

const AutomationStepKind::Row* stepKindRow(std::string_view kind) {
    for (const auto& row : AutomationStepKind::table())
        if (row.kind == kind) return &row;
    return nullptr;
}

}  // namespace

std::string AutomationStepKind::name(std::string_view kind) {
    const Row* row = stepKindRow(kind);
    return std::string(row ? row->name : kind);
}

std::string AutomationStepKind::glyph(std::string_view kind) {
    const Row* row = stepKindRow(kind);
    return std::string(row ? row->glyph : "circle");
}

std::string AutomationStepKind::shortText(std::string_view kind) {
    struct ShortRow {
        std::string_view kind;
        std::string_view text;
    };
    static constexpr std::array<ShortRow, 14> shorts{{
        {"message", "Text with buttons or quick replies"},
        {"resource", "One of your tracked links"},
        {"voice", "An audio file, sent as a voice note"},
        {"delay", "Pause before the next step"},
        {"condition", "The first rule that matches wins"},
        {"tag", "Files them under this rule"},
        {"notify", "Send a notification to your team"},
        {"ask", "A question that waits for an answer"},
        {"handoff", "Pause and assign to your team"},
        {"untag", "Take a tag off the lead"},
        {"goto", "End here and start another rule"},
        {"image", "A picture with a title and buttons"},
        {"webhook", "Post data to your external URL"},
        {"split", "Send each person down one arm"},
    }};
    for (const auto& row : shorts)
        if (row.kind == kind) return std::string(row.text);
    const Row* row = stepKindRow(kind);
    return row ? std::string(row->description) : std::string();
}

const std::array<AutomationTrigger::Event, 6>& AutomationTrigger::events() {
    static constexpr std::array<Event, 6> rows{{
        {"stage_changed", "Stage changes"},
        {"tag_added", "Tag is added"},
        {"link_clicked", "A link is opened"},
        {"call_booked", "A call is booked"},
        {"payment", "A payment lands"},
        {"no_reply", "No reply for a while"},
    }};
    return rows;
}

std::string AutomationTrigger::kindTitle(std::string_view kind) {
    for (const auto& row : kTriggerKindTitles)
        if (row.kind == kind) return std::string(row.title);
    return {};
}

std::string AutomationTrigger::label(std::string_view event, const AutomationMap& trigger) {
    if (event == "stage_changed") return "Stage becomes " + vocabularyValue(trigger, "value", "\u2026");
    if (event == "tag_added") return "Tagged \u201C" + vocabularyValue(trigger, "value", "\u2026") + "\u201D";
    if (event == "link_clicked") return "A link is opened";
    if (event == "call_booked") return "A call is booked";
    if (event == "payment") return "A payment lands";
    if (event == "no_reply") return "No reply for " + vocabularyValue(trigger, "hours", "24") + "h";
    return "Something happens";
}

std::string Automation::triggerTitle() const {
    std::string title = AutomationTrigger::kindTitle(triggerKind);
    if (!title.empty()) return title;
    return AutomationTrigger::label(vocabularyValue(trigger, "event"), trigger);
}

std::string Automation::triggerLabel() const {
    const std::string words = vocabularyValue(trigger, "words");
    const std::string quoted = "\u201C" + words + "\u201D";
    if (triggerKind == "dm_keyword") return words.empty() ? "A DM arrives" : "A DM says " + quoted;
    if (triggerKind == "first_dm") return "Someone messages you for the first time";
    if (triggerKind == "story_reply")
        return words.empty() ? "Someone replies to your story" : "A story reply says " + quoted;
    if (triggerKind == "story_mention") return "Someone mentions you in their story";
    if (triggerKind == "entry") return "Someone selects your conversation starter or menu item";
    if (triggerKind == "fallback") return "A DM no other rule took (once a day per person)";
    if (triggerKind == "broadcast") {
        const auto parts = audienceParts(trigger);
        return "Sent by hand to " +
               (parts.empty() ? std::string("everyone who wrote lately") : joinedWords(parts, ", "));
    }
    if (triggerKind == "comment") return words.empty() ? "Someone comments" : "A comment says " + quoted;
    if (triggerKind == "schedule") return scheduleWords(trigger);
    return AutomationTrigger::label(vocabularyValue(trigger, "event"), trigger);
}

std::string Automation::scheduleWords(const AutomationMap& trigger) {
    std::vector<std::int64_t> days;
    const std::string list = vocabularyValue(trigger, "days");
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view piece(list.data() + start, comma - start);
        if (!piece.empty()) {
            const auto day = vocabularyInteger(utf8::trimmed(piece, false));
            if (day && *day >= 1 && *day <= 7) days.push_back(*day);
        }
        start = comma + 1;
    }
    std::string dayWords = "Every day";
    if (!days.empty() && days.size() != 7) {
        static constexpr std::array<std::string_view, 7> kWeekdayWords{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        std::sort(days.begin(), days.end());
        std::vector<std::string> names;
        for (const auto day : days) names.emplace_back(kWeekdayWords[std::size_t(day - 1)]);
        dayWords = joinedWords(names, ", ");
    }
    std::string sentence = dayWords + " at " + vocabularyValue(trigger, "time", "09:00");
    const auto parts = audienceParts(trigger);
    if (!parts.empty()) sentence += " to " + joinedWords(parts, ", ");
    return sentence;
}

bool Automation::once() const {
    const std::string* value = vocabularySetting(trigger, "once");
    return value && *value == "1";
}

std::int64_t Automation::cooldownHours() const {
    const std::string* value = vocabularySetting(trigger, "cooldownHours");
    return value ? vocabularyInteger(*value).value_or(0) : 0;
}

AutomationMap Automation::goal() const {
    const std::string kind = vocabularyValue(trigger, "goalKind");
    if (kind.empty()) return {};
    AutomationMap out{{"kind", kind}};
    const std::string value = vocabularyValue(trigger, "goalValue");
    if (!value.empty()) out["value"] = value;
    return out;
}

const std::array<AutomationMatch::Mode, 3>& AutomationMatch::modes() {
    static constexpr std::array<Mode, 3> rows{{
        {"exact", "is exactly the word"},
        {"starts", "starts with the word"},
        {"contains", "contains the word"},
    }};
    return rows;
}

std::string AutomationMatch::name(std::string_view key) {
    for (const auto& mode : modes())
        if (mode.key == key) return std::string(mode.wording);
    return std::string(modes().front().wording);
}

const std::array<AutomationNotifyVia::Channel, 3>& AutomationNotifyVia::channels() {
    static constexpr std::array<Channel, 3> rows{{
        {"channel", "Channel", "number"},
        {"alert", "Alert", "bell.badge"},
        {"both", "Both", "square.stack"},
    }};
    return rows;
}

std::string AutomationNotifyVia::key(std::string_view stored) {
    const std::string word = utf8::lower(utf8::trimmed(stored, false));
    for (const auto& channel : channels())
        if (channel.key == word) return word;
    return "both";
}

int AutomationNotifyVia::index(std::string_view stored) {
    const std::string word = key(stored);
    if (word == "channel") return 0;
    if (word == "alert") return 1;
    return 2;
}

std::vector<AutomationTriggerMenu::Entry> AutomationTriggerMenu::entries(const std::string& zone) {
    std::vector<Entry> out;
    out.reserve(15);
    for (const auto& event : AutomationTrigger::events())
        out.push_back({std::string(event.title), "bolt", "lead_event", {{"event", std::string(event.key)}}});
    const AutomationMap audience{{"tag", ""}, {"stage", ""}, {"hours", "24"}};
    AutomationMap schedule = audience;
    schedule.insert({{"time", "09:00"}, {"tz", zone}, {"days", ""}});
    out.push_back({"A DM contains a word", "text.bubble", "dm_keyword", {{"words", ""}}});
    out.push_back({"Someone messages you for the first time", "hand.wave", "first_dm", {}});
    out.push_back({"Someone replies to your story", "circle.dashed.inset.filled", "story_reply", {{"words", ""}}});
    out.push_back({"A comment contains a word", "bubble.left.and.text.bubble.right", "comment", {{"words", ""}}});
    out.push_back({"Nothing else matched \u2014 the default reply", "arrow.uturn.left", "fallback", {}});
    out.push_back({"Sent by hand to an audience \u2014 a broadcast", "megaphone", "broadcast", audience});
    out.push_back({"On a schedule \u2014 a time of day, to an audience", "clock", "schedule", schedule});
    out.push_back({"Someone mentions you in a story", "at", "story_mention", {}});
    out.push_back({"Instagram conversation starter or menu", "bubble.left.and.text.bubble.right", "entry", {}});
    return out;
}

std::vector<AutomationTriggerMenu::Entry> AutomationTriggerMenu::entries() { return entries(hostTimeZone()); }

std::string AutomationTriggerMenu::hostTimeZone() {
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    std::string id;
    if (zone) {
        icu::UnicodeString name;
        zone->getID(name);
        name.toUTF8String(id);
    }
    // ICU's word for a zone the system does not name.
    if (id.empty() || id == "Etc/Unknown") return "UTC";
    return id;
}

}  // namespace tavik
