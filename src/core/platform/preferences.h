#pragma once
// Named preference values of one domain, kept as one JSON object in
// <config root>/<domain>.json and rewritten atomically on every change.
// Safe to use from any thread.
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tavik {

class Preferences {
public:
    explicit Preferences(std::string domain);
    ~Preferences();

    // The program's own domain.
    static Preferences& standard();

    std::optional<std::string> string(const std::string& key) const;
    bool boolean(const std::string& key, bool fallback = false) const;
    std::optional<double> number(const std::string& key) const;
    std::optional<nlohmann::json> value(const std::string& key) const;

    // Returns false when the file could not be written; the value then stays unchanged.
    bool set(const std::string& key, const nlohmann::json& value);
    bool remove(const std::string& key);

    // The whole domain as one object (empty when there is none yet), and its
    // replacement in one atomic write: a failed write leaves the old domain
    // whole and answers false.
    nlohmann::json persistentDomain() const;
    bool setPersistentDomain(const nlohmann::json& values);

    std::filesystem::path file() const;

private:
    void loadLocked() const;
    bool saveLocked(const nlohmann::json& next);

    std::string domain_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<nlohmann::json> values_;
};

}  // namespace tavik
