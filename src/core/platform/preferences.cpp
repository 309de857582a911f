#include "core/platform/preferences.h"

#include "core/platform/app_paths.h"
#include "core/platform/atomic_file.h"

#include <nlohmann/json.hpp>

namespace tavik {

Preferences::Preferences(std::string domain) : domain_(std::move(domain)) {}
Preferences::~Preferences() = default;

Preferences& Preferences::standard() {
    static Preferences prefs("com.tavikapp.mac");
    return prefs;
}

std::filesystem::path Preferences::file() const { return AppPaths::configRoot() / (domain_ + ".json"); }

void Preferences::loadLocked() const {
    // Read afresh each time: another process (the widget program, a test) may
    // have written the file, and the files are small.
    auto text = readFile(file());
    auto parsed = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json::object();
    if (!parsed.is_object()) parsed = nlohmann::json::object();
    values_ = std::make_unique<nlohmann::json>(std::move(parsed));
}

std::optional<nlohmann::json> Preferences::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    loadLocked();
    auto it = values_->find(key);
    if (it == values_->end()) return std::nullopt;
    return *it;
}

std::optional<std::string> Preferences::string(const std::string& key) const {
    auto v = value(key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

bool Preferences::boolean(const std::string& key, bool fallback) const {
    auto v = value(key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    return fallback;
}

std::optional<double> Preferences::number(const std::string& key) const {
    auto v = value(key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

bool Preferences::saveLocked(const nlohmann::json& next) {
    std::error_code ec;
    std::filesystem::create_directories(AppPaths::configRoot(), ec);
    // The folder is ours alone: settings name the account and the gateway.
    std::filesystem::permissions(AppPaths::configRoot(), std::filesystem::perms::owner_all, ec);
    if (!writeFileAtomically(file(), next.dump(2)).empty()) return false;
    *values_ = next;
    return true;
}

bool Preferences::set(const std::string& key, const nlohmann::json& value) {
    std::lock_guard lock(mutex_);
    loadLocked();
    auto next = *values_;
    next[key] = value;
    return saveLocked(next);
}

bool Preferences::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    loadLocked();
    if (!values_->contains(key)) return true;
    auto next = *values_;
    next.erase(key);
    return saveLocked(next);
}

nlohmann::json Preferences::persistentDomain() const {
    std::lock_guard lock(mutex_);
    loadLocked();
    return *values_;
}

bool Preferences::setPersistentDomain(const nlohmann::json& values) {
    if (!values.is_object()) return false;
    std::lock_guard lock(mutex_);
    loadLocked();
    return saveLocked(values);
}

}  // namespace tavik
