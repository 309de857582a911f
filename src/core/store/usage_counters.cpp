#include "core/store/usage_counters.h"

#include "core/platform/atomic_file.h"
#include "core/store/data_store.h"
#include "core/util/clock.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace tavik {

UsageCounters& UsageCounters::shared() {
    static UsageCounters counters(DataStore::nativeDir() / "usage.json");
    return counters;
}

UsageCounters::UsageCounters(std::filesystem::path file) : UsageCounters(std::move(file), Clock::system()) {}

UsageCounters::UsageCounters(std::filesystem::path file, const Clock& clock) : file_(std::move(file)), clock_(clock) {
    // A missing or damaged file gives empty counters; the next bump replaces it.
    auto text = readFile(file_);
    if (!text) return;
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (!parsed.is_object()) return;
    std::map<std::string, std::int64_t> loaded;
    for (auto& [key, value] : parsed.items()) {
        if (value.is_number_integer()) {
            loaded[key] = value.get<std::int64_t>();
        } else if (value.is_number_float() && std::isfinite(value.get<double>()) &&
                   std::trunc(value.get<double>()) == value.get<double>()) {
            loaded[key] = static_cast<std::int64_t>(value.get<double>());
        } else {
            return;  // not an object of integers: ignored as a whole
        }
    }
    counts_ = std::move(loaded);
}

void UsageCounters::bump(const std::string& name, std::int64_t amount) {
    std::map<std::string, std::int64_t> copy;
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        counts_[name] += amount;
        auto first = "first." + name;
        if (amount >= 1 && name != "launches" && !counts_.count(first)) {
            counts_[first] = static_cast<std::int64_t>(clock_.now() * 1000.0);
        }
        copy = counts_;
        generation = ++generation_;
    }
    // Each save replaces the whole file; a save older than the one already on
    // disk is skipped so the file never goes back in time.
    std::lock_guard lock(saveMutex_);
    if (generation < saved_) return;
    nlohmann::json object = nlohmann::json::object();
    for (auto& [key, value] : copy) object[key] = value;
    if (writeFileAtomically(file_, object.dump()).empty()) saved_ = generation;
}

std::map<std::string, std::int64_t> UsageCounters::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

std::int64_t UsageCounters::count(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(name);
    return it == counts_.end() ? 0 : it->second;
}

}  // namespace tavik
