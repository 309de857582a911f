#include "core/messaging/mention_index.h"

#include "core/platform/graphemes.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace tavik {
namespace {

struct MentionReaders {
    std::mutex lock;
    MentionIndex::Reader offers;
    MentionIndex::Reader automations;
};

MentionReaders& mentionReaders() {
    static MentionReaders readers;
    return readers;
}

std::vector<MentionIndex::Entry> readMentionSource(MentionIndex::Reader MentionReaders::*which) {
    MentionIndex::Reader reader;
    {
        std::lock_guard guard(mentionReaders().lock);
        reader = mentionReaders().*which;
    }
    return reader ? reader() : std::vector<MentionIndex::Entry>{};
}

}  // namespace

void MentionIndex::installOffers(Reader reader) {
    std::lock_guard guard(mentionReaders().lock);
    mentionReaders().offers = std::move(reader);
}

void MentionIndex::installAutomations(Reader reader) {
    std::lock_guard guard(mentionReaders().lock);
    mentionReaders().automations = std::move(reader);
}

std::vector<MentionCandidate> MentionIndex::candidates() {
    std::vector<MentionCandidate> out;
    for (auto& offer : readMentionSource(&MentionReaders::offers))
        if (!offer.name.empty() && !offer.archived) out.push_back({std::move(offer.name), "offer"});
    for (auto& automation : readMentionSource(&MentionReaders::automations))
        if (!automation.name.empty() && !automation.archived) out.push_back({std::move(automation.name), "automation"});
    return out;
}

std::optional<std::string> MentionIndex::activeToken(std::string_view input) {
    const auto at = input.rfind('@');
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view token = input.substr(at + 1);
    if (token.find('\n') != std::string_view::npos) return std::nullopt;
    if (std::count(token.begin(), token.end(), ' ') > kMaxTokenSpaces) return std::nullopt;
    if (graphemeCount(token) > kMaxTokenCharacters) return std::nullopt;
    return std::string(token);
}

std::vector<MentionCandidate> MentionIndex::matches(std::string_view token) {
    std::vector<MentionCandidate> all = candidates();
    std::vector<MentionCandidate> out;
    if (token.empty()) {
        all.resize(std::min(all.size(), kMaxMatches));
        return all;
    }
    const std::string needle = utf8::lower(token);
    const std::string wordStart = " " + needle;
    for (auto& c : all) {
        if (out.size() == kMaxMatches) break;
        const std::string name = utf8::lower(c.name);
        if (name.starts_with(needle) || name.find(wordStart) != std::string::npos) out.push_back(std::move(c));
    }
    return out;
}

std::vector<std::string> MentionIndex::mentions(std::string_view question) {
    std::vector<std::string> out;
    if (question.find('@') == std::string_view::npos) return out;
    const std::string lowered = utf8::lower(question);
    for (auto& c : candidates())
        if (lowered.find("@" + utf8::lower(c.name)) != std::string::npos) out.push_back(std::move(c.name));
    return out;
}

}  // namespace tavik
