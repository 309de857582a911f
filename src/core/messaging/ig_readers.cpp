#include "core/messaging/ig_readers.h"

#include <nlohmann/json.hpp>

namespace tavik {

// Until the appliers exist every event is recorded as not applied, in words.
IGReaders IGReaders::standard() {
    const std::string note = "reader not built yet";
    IGReaders r;
    r.inbound = [note](const std::string&, bool, const nlohmann::json&, const std::optional<std::string>&) {
        return std::optional<std::string>(note);
    };
    r.postback = [note](const std::string&, const nlohmann::json&) { return std::optional<std::string>(note); };
    r.comment = [note](const std::string&, const std::string&, const nlohmann::json&) {
        return std::optional<std::string>(note);
    };
    r.receipts = [](const std::string&, const std::string&, const nlohmann::json&) { return 0; };
    r.reactions = [](const nlohmann::json&) { return 0; };
    r.edits = [](const std::string&) { return 0; };
    return r;
}

}  // namespace tavik
