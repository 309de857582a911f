#include "core/leads/leads_startup.h"

#include "core/account/ai_sync.h"
#include "core/leads/lead_access.h"
#include "core/leads/lead_attribution.h"
#include "core/leads/lead_router.h"
#include "core/leads/lead_stage_repair.h"
#include "core/leads/private_leads.h"
#include "core/leads/stage_move.h"
#include "core/leads/tag_store.h"
#include "core/messaging/ig_hooks.h"
#include "core/messaging/inbox_hooks.h"
#include "core/messaging/lead_services.h"
#include "core/messaging/thread_query.h"
#include "core/util/main_thread.h"

namespace tavik {

void LeadsStartup::wire() {
    LeadServices services = LeadServices::installed();
    services.moveStage = [](const std::string& person, const std::string& stage, LeadActor by, const std::string& why,
                            const std::string& /*basis*/, const std::optional<StageMove::Ref>& ref) {
        return StageMove::set(person, stage, by, why, ref);
    };
    services.tags = [] { return TagStore::shared().all(); };
    services.loadTags = [] { TagStore::shared().loadAll(); };
    services.addTag = [](const std::string& label, const std::string& person) {
        return TagStore::shared().add(label, person);
    };
    services.observeTags = [](std::function<void()> changed) { return TagStore::shared().observe(std::move(changed)); };
    services.isPrivate = [](const std::string& person) { return PrivateLeads::isPrivate(person); };
    LeadServices::install(std::move(services));
    // One answer to who may reply, for the inbox screens and the roster's
    // assignments made by hand alike.
    LeadAccess::wire();

    InboxHooks inbox = InboxHooks::installed();
    inbox.forgetLead = [](const std::string& person, const std::string& name, const std::string& handle) {
        PrivateLeads::forget(person, name, handle);
    };
    InboxHooks::install(std::move(inbox));

    IGHooks ig = IGHooks::installed();
    ig.moveToSpam = [](const std::string& person, const std::string& reason) {
        return StageMove::set(person, "spam", StageMove::By::automation, reason);
    };
    // The readers run off the main thread; archiving (and the forgetting it
    // starts) belongs on it.
    ig.archive = [](const std::string& thread) {
        MainThread::post([thread] { ThreadQuery::setArchived(thread, true); });
    };
    // A new sender's row may be a rebuilt lead; the media a lead came from
    // or commented on is kept.
    ig.adoptPriorStage = [](const std::string& person) { return LeadStageRepair::adoptPriorStage(person); };
    ig.noteMedia = [](const IGHooks::Media& media) {
        LeadAttribution::note(media.id, media.kind, media.caption, media.permalink, media.postedAt);
    };
    IGHooks::install(std::move(ig));
    LeadRouter::wire();

    AISync::installReconcile([] { PrivateLeads::reconcileOwnerOnly(); });
}

}  // namespace tavik
