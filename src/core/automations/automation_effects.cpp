// Effects of automation steps on the lead that the server leaves to this
// machine: a tag added or removed, an answer saved into a field, the team
// told. A true answer means the step counts as applied and is acknowledged;
// only a field that cannot be stored keeps it unacknowledged, so the engine
// hands it over again.
#include "core/automations/automation_ingest.h"
#include "core/automations/automation_sync.h"
#include "core/automations/automation_vocabulary.h"
#include "core/automations/person_fields.h"

#include "core/leads/lead_env.h"
#include "core/leads/tag_store.h"
#include "core/messaging/inbox_alerts.h"
#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/store/tavik_schema.h"
#include "core/team/actor.h"
#include "core/team/channel_store.h"
#include "core/util/clock.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

namespace ingest = automation_ingest;

// Spaces and tabs go from both ends; line breaks stay.
std::string trimmedValue(const nlohmann::json& effect, const char* key) {
    return utf8::trimmed(ingest::text(effect, key).value_or(""), false);
}

}  // namespace

bool AutomationSync::applyEffect(const nlohmann::json& effect, const std::string& person,
                                 const std::string& automation) {
    const std::string label = ingest::text(effect, "automation").value_or(automation);
    const std::string kind = ingest::text(effect, "kind").value_or("");
    const LeadEnv env{db(), clock()};

    if (kind == "tag" || kind == "untag") {
        const std::string tag = trimmedValue(effect, "tag");
        if (tag.empty()) return true;
        // The tag store's own refusals are not the engine's concern.
        if (kind == "tag")
            TagStore::addByAutomation(tag, person, label, env);
        else
            TagStore::removeByAutomation(tag, person, env);
        return true;
    }

    if (kind == "notify") {
        const std::string text = ingest::text(effect, "text").value_or("");
        const std::string via = AutomationNotifyVia::key(ingest::text(effect, "via").value_or(""));
        const bool toChannel = via != "alert";
        const bool toAlert = via != "channel";
        ingest::withLeadName(person, [label, person, text, toChannel, toAlert](const std::string& name) {
            if (toChannel) {
                ChannelStore(AutomationSync::db())
                    .post(ingest::notifyNote(label, name, text), Actor::me(), {}, person, ChannelStore::kGeneral,
                          std::nullopt, std::nullopt);
            }
            if (toAlert) InboxAlerts::tell(name, ingest::notifyAlert(name, text), person, std::nullopt);
        });
        return true;
    }

    if (kind == "collect") {
        const std::string field = ingest::text(effect, "field").value_or("");
        const std::string value = trimmedValue(effect, "value");
        if (field.empty() || value.empty()) return true;
        if (field == "email" || field == "phone") {
            const char* sql = field == "email" ? "UPDATE people SET email = ?, updated_at = ? WHERE id = ?"
                                               : "UPDATE people SET phone = ?, updated_at = ? WHERE id = ?";
            const double now = clock().now();
            db().apply("people", TavikSchema::personKey(person), "update", TavikDB::defaultActor(), [&](sqlite3* h) {
                return DemoSeed::exec(h, sql, {value, now, person});
            });
            return true;
        }
        return PersonFields::set(person, field, value);
    }

    return true;
}

}  // namespace tavik
