#include "core/shell/command_palette.h"

#include "core/util/utf8.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tavik {
namespace {

struct PaletteEntry {
    std::string_view title;
    std::string_view sub;
    std::string_view action;
};

constexpr std::array<PaletteEntry, 11> kPaletteEntries = {{
    {"Inbox", "your Instagram conversations", "room:inbox"},
    {"Leads", "every lead and where they stand", "room:pipeline"},
    {"Automations", "the rules that message for you", "room:automations"},
    {"Calendar", "calls and bookings", "room:calendar"},
    {"Payments", "money in and out", "room:payments"},
    {"Links", "tracked links and what they did", "room:links"},
    {"Analytics", "how the business is doing", "room:analytics"},
    {"Team", "your setters and closers", "room:team"},
    {"Ask Tavik", "a question about your business", "room:ask"},
    {"Business knowledge", "your offer, audience and business context", "mythos"},
    {"Settings", "profile \u00b7 team \u00b7 connections", "settings"},
}};

constexpr std::string_view kRoomPrefix = "room:";

// Only spaces and tabs separate words; a line break stays inside one.
std::vector<std::string> paletteWords(const std::string& query) {
    std::vector<std::string> words;
    std::string word;
    for (char c : utf8::lower(query)) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// The entry's score for every word, or 0 when one word matches nothing.
int paletteScore(const PaletteResult& entry, const std::vector<std::string>& words) {
    const std::string title = utf8::lower(entry.title);
    const std::string sub = utf8::lower(entry.sub);
    int score = 0;
    for (const auto& word : words) {
        if (title.starts_with(word)) {
            score += 30;
        } else if (title.find(word) != std::string::npos) {
            score += 20;
        } else if (sub.find(word) != std::string::npos) {
            score += 10;
        } else {
            return 0;
        }
    }
    return score;
}

}  // namespace

std::vector<PaletteResult> CommandPalette::actions() {
    std::vector<PaletteResult> results;
    results.reserve(kPaletteEntries.size());
    for (const auto& entry : kPaletteEntries) {
        PaletteResult result;
        result.id = "action:" + std::string(entry.action);
        result.kind = PaletteKind::action;
        result.title = entry.title;
        result.sub = entry.sub;
        result.action = std::string(entry.action);
        results.push_back(std::move(result));
    }
    return results;
}

std::vector<PaletteResult> CommandPalette::search(const std::string& query) {
    auto all = actions();
    const auto words = paletteWords(query);
    if (words.empty()) return all;
    std::vector<std::pair<int, PaletteResult>> scored;
    for (auto& entry : all) {
        if (int score = paletteScore(entry, words); score > 0) scored.emplace_back(score, std::move(entry));
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<PaletteResult> results;
    for (auto& [score, entry] : scored) {
        if (results.size() == kMaxResults) break;
        results.push_back(std::move(entry));
    }
    return results;
}

void CommandPalette::run(const PaletteResult& result, ShellModel& shell, const std::string& role) {
    if (result.kind != PaletteKind::action || !result.action) return;
    const std::string& action = *result.action;
    if (action == "mythos") {
        if (role == "owner" || role == "manager") shell.onOpenSettings(SettingsSection::mythos);
    } else if (action == "settings") {
        shell.onOpenSettings(SettingsSection::profile);
    } else if (action.starts_with(kRoomPrefix)) {
        shell.osSection.set(action.substr(kRoomPrefix.size()));
        shell.raiseWorld(ShellModel::World::os);
    }
}

}  // namespace tavik
