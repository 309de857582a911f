#pragma once
// Small secret strings (the saved session, the workspace identity, Google
// connections) kept as generic-password items in the user's keyring under the
// application's service name. Items of the service name an earlier identity
// of the application used are carried forward on first use. There is never a
// fallback to other storage: a value the keyring refuses is not saved, and
// `store` says so in the health log.
#include <optional>
#include <string>

namespace tavik {

class Secrets {
public:
    static constexpr const char* kService = "com.tavikapp.mac";
    static constexpr const char* kLegacyService = "com.quendalmorr.tavik.native";
    static constexpr const char* kLabel = "Tavik — saved credentials";
    static constexpr const char* kArea = "secrets";

    static std::optional<std::string> read(const std::string& key);
    // True when saved or, for an empty value, removed.
    static bool write(const std::string& value, const std::string& key);
    // `write` plus the health log and the clean-up of a same-named preference.
    static bool store(const std::string& value, const std::string& key);
    static bool remove(const std::string& key);

private:
    static int migrate(const std::string& key);
};

}  // namespace tavik
