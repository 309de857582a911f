#pragma once
// SQL fragments and the stage vocabulary that many queries over tavik.sqlite
// share, so each rule is written once: which people are test accounts, when an
// event's money is real, the keys and scope labels of the knowledge corpus,
// and the default pipeline stages with key normalisation and captions.
// Everything here is pure: nothing touches the database.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

struct TavikSchema {
    TavikSchema() = delete;

    struct Stage {
        std::string key;  // as stored in people.stage and stages.key
        std::string label;
        int ord = 0;
        std::string kind;        // "open", "won", "lost", "junk" or "conversation"
        std::optional<int> sla;  // hours before a lead needs attention (sla_hours)
    };

    // The 13 default stages in pipeline order; the database core seeds them.
    static const std::vector<Stage>& stages();
    // The forward path of a deal, in order.
    static const std::vector<std::string>& pipelineKeys();
    // Instagram handles of test accounts, lower-case without a leading "@".
    static const std::set<std::string>& testHandles();

    // A parenthesised sub-select of the ids of test people; put it after a
    // person-id expression and NOT IN, e.g. "IFNULL(person_id,'') NOT IN " + it.
    static const std::string& sqlTestPeople();
    // " AND <person>.handle is not a test handle", to append to a WHERE clause.
    // `person` is the alias of a people row in the caller's own query text.
    static std::string sqlNotTest(std::string_view person);
    // A condition on an events row (alias `event`, a constant of the caller's
    // query): true unless the event refers to a payment that is missing or not
    // verified.
    static std::string sqlEventMoneyIsReal(std::string_view event);

    static std::string episodeKey(std::string_view person, std::string_view thread, int64_t episode);
    static std::string personKey(std::string_view person);
    // Label of a body of knowledge about one person, chosen by thread channel.
    static std::string scopeName(std::string_view channel, std::string_view person);

    // A stage key or label to its key; anything else comes back unchanged.
    static std::string stageKey(std::string_view s);
    // One-line caption of a stage key or label; absent for unknown stages.
    static std::optional<std::string> stageCaption(std::string_view s);
};

}  // namespace tavik
