#pragma once
// What the assistant's question box can point at with "@": the offers of the
// approved business brief and the workspace's automations. It recognises the
// mention being typed, proposes candidates for the picker and finds the
// mentions in a finished question. Stateless: the sources are read afresh on
// every call.
//
// Offers and automations live in rooms above this one, so each arrives
// through a reader its room installs; until then a reader answers an empty
// list and there are no candidates of that kind. A reader may hand over
// archived automations and empty names: they are never candidates.
//
// The calls may block while a reader reads its store; any thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

struct MentionCandidate {
    std::string name;  // as stored
    std::string kind;  // "offer" or "automation"
    // Identity in lists: the kind, "/", and the name.
    std::string id() const { return kind + "/" + name; }
    bool operator==(const MentionCandidate&) const = default;
};

class MentionIndex {
public:
    MentionIndex() = delete;

    static constexpr std::size_t kMaxMatches = 5;
    static constexpr std::size_t kMaxTokenCharacters = 24;
    static constexpr int kMaxTokenSpaces = 2;

    // One thing a source holds, in the source's order.
    struct Entry {
        std::string name;
        bool archived = false;
    };
    using Reader = std::function<std::vector<Entry>()>;
    // The approved brief's offers in the brief's order (none without a brief).
    static void installOffers(Reader reader);
    // The database's automations, newest created first.
    static void installAutomations(Reader reader);

    // Offers first, then automations that are not archived; empty names left
    // out, nothing trimmed or de-duplicated.
    static std::vector<MentionCandidate> candidates();
    // The text after the last "@" while it can still be a mention being typed:
    // no line feed, at most 24 characters, fewer than 3 spaces. Possibly empty.
    static std::optional<std::string> activeToken(std::string_view input);
    // At most five candidates whose name, or a later word of it, begins with
    // the token, in any letter case; an empty token: the first five.
    static std::vector<MentionCandidate> matches(std::string_view token);
    // The names of the candidates the question mentions with "@name", in
    // candidate order, as stored.
    static std::vector<std::string> mentions(std::string_view question);
};

}  // namespace tavik
