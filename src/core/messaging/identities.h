#pragma once
// Lookups of a person's stored identities.
#include <optional>
#include <string>

namespace tavik {

class TavikDB;

class Identities {
public:
    explicit Identities(TavikDB& db) : db_(db) {}
    // The person's Instagram-scoped user id of the highest confidence.
    std::optional<std::string> igsid(const std::string& person);

private:
    TavikDB& db_;
};

}  // namespace tavik
