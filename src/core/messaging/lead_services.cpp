#include "core/messaging/lead_services.h"

#include "core/health/health_log.h"
#include "core/team/actor.h"
#include "core/util/locked.h"

namespace tavik {
namespace {

Locked<LeadServices>& leadServices() {
    static Locked<LeadServices> services;
    return services;
}

void noteLeadServiceMissing(const std::string& what) {
    HealthLog::shared().note("leads", what + " cannot be changed here yet: lead services are not installed.", false);
}

}  // namespace

void LeadServices::install(LeadServices services) { leadServices().set(std::move(services)); }

LeadServices LeadServices::installed() { return leadServices().get(); }

bool LeadServices::setStage(const std::string& person, const std::string& stage, LeadActor by, const std::string& why,
                            const std::string& basis, const std::optional<std::pair<std::string, std::string>>& ref) {
    if (auto move = installed().moveStage) return move(person, stage, by, why, basis, ref);
    noteLeadServiceMissing("Stages");
    return false;
}

std::vector<TagRecord> LeadServices::allTags() {
    if (auto tags = installed().tags) return tags();
    return {};
}

void LeadServices::reloadTags() {
    if (auto load = installed().loadTags) load();
}

bool LeadServices::applyTag(const std::string& tag, const std::string& person) {
    if (auto add = installed().addTag) return add(tag, person);
    noteLeadServiceMissing("Tags");
    return false;
}

Subscription LeadServices::onTagsChanged(std::function<void()> changed) {
    if (auto observe = installed().observeTags) return observe(std::move(changed));
    return {};
}

bool LeadServices::leadIsPrivate(const std::string& person) {
    if (auto check = installed().isPrivate) return check(person);
    return true;
}

std::set<std::string> LeadServices::leadsHelping() {
    if (auto helping = installed().helping) return helping();
    return {};
}

bool LeadServices::mayReply(const std::string& person) {
    if (auto check = installed().canReply) return check(person);
    return Actor::isOwner();
}

}  // namespace tavik
