#pragma once
// One lead's contact record as the profile tab shows it, read from `people`.
//
// Blocks on the database queue; never call it from inside a database step.
#include <cstdint>
#include <optional>
#include <string>

namespace tavik {

class TavikDB;

struct PersonProfile {
    std::string id;
    std::string displayName;
    std::string handle;
    std::string email;
    std::string phone;
    std::string source;
    std::string sourceDetail;
    std::string setterId;
    std::string closerId;
    std::string ownerId;
    std::optional<double> firstSeenAt;
    std::optional<double> lastActivityAt;
    std::optional<std::int64_t> followers;
    // True only for a stored 1; any other number is false, NULL absent.
    std::optional<bool> verified;
    std::optional<bool> followsUs;
    std::optional<bool> weFollow;

    bool operator==(const PersonProfile&) const = default;
};

class ProfileQuery {
public:
    ProfileQuery() = delete;

    // None when no live row has the id or the statement cannot be prepared.
    static std::optional<PersonProfile> load(const std::string& person);
    static std::optional<PersonProfile> load(TavikDB& db, const std::string& person);
};

}  // namespace tavik
