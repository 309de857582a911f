#pragma once
// What the engine pull, the record ingest and the effects share inside the
// automations library: the run write with its outcome (the pull orders runs
// and tries a refused one again), the texts that name a lead, and the hop to
// the main thread where the lead's name is read from the live inbox.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavik::automation_ingest {

enum class RunWrite {
    skipped,  // no run id or automation id
    stored,
    refused,  // the write was refused or rolled back (another live run of the pair, a closed gate)
};
RunWrite storeRun(const nlohmann::json& run);
// The state a run record carries: "running" when absent or not a string.
std::string runState(const nlohmann::json& run);

// The lead's display name in the live inbox, else "a lead". Main thread only.
std::string leadName(const std::string& person);
// Runs `work` later on the main thread with the lead's name; not awaited.
void withLeadName(const std::string& person, std::function<void(const std::string& name)> work);

// "✋ **<automation>** handed <name> to you — it resumes after <hours>h of quiet."
std::string handoffNote(const std::string& automation, const std::string& name, std::int64_t hours);
// "⚙️ **<label>** — <name>: <text>", or "⚙️ **<label>** ran for <name>." without a text.
std::string notifyNote(const std::string& label, const std::string& name, const std::string& text);
// "<name>: <text>", or the name alone without a text.
std::string notifyAlert(const std::string& name, const std::string& text);

// The handoff's note to the team and its alert, posted with the lead's name.
void handOff(const std::string& automation, const std::string& person, std::int64_t hours, bool note);
// The notify step's alert, with the lead's name.
void notifyAlertLater(const std::string& person, const std::string& text);

// A voice path the engine reported, kept only when it names a file inside
// the workspace's media folders by a relative path ("ig-media/va_x.m4a").
std::optional<std::string> mediaPath(const std::string& reported);

// Small readers of pulled records: a member of the right JSON type, or none.
std::optional<std::string> text(const nlohmann::json& record, const char* key);
std::optional<double> number(const nlohmann::json& record, const char* key);

}  // namespace tavik::automation_ingest
