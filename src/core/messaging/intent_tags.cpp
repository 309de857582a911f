#include "core/messaging/intent_tags.h"

#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"

#include <cstdint>
#include <string>

namespace tavik {
namespace {

constexpr IntentTags::Seed kIntentSeeds[] = {
    {"tag_temp_hot", "Hot lead", "temperature",
     "They have shown intent to work with you — asked how to start, asked for a call, said they want in, or asked what "
     "the next step is."},
    {"tag_temp_warm", "Warm", "temperature",
     "Engaged and asking about the offer — how it works, who it is for, what results people get — without yet saying "
     "they want it."},
    {"tag_temp_cold", "Cold", "temperature",
     "Not engaged: either replying briefly with no interest in the offer, or gone silent for days after your last "
     "message without answering."},
    {"tag_temp_unknown", "Not enough yet", "temperature",
     "Too little has been said to judge their interest. Choose this rather than guessing — it is the right answer for "
     "most new conversations.",
     true},
    {"tag_sig_price", "Asked for price", "signal", "They asked what it costs, in any form."},
    {"tag_sig_call", "Asked for a call", "signal", "They asked to speak, or agreed to a call."},
    {"tag_sig_start", "Asked how to start", "signal", "They asked what the next step is or how to begin."},
    {"tag_sig_proof", "Asked for proof", "signal",
     "They asked for results, case studies, testimonials or who else you have worked with."},
    {"tag_sig_comparing", "Comparing options", "signal",
     "They mentioned another provider, coach or tool they are also considering."},
    {"tag_sig_fast", "Wants to move fast", "signal",
     "They named a near-term timeline — this week, this month, as soon as possible."},
    {"tag_obj_price", "Price objection", "objection",
     "They said it is too expensive, or hesitated explicitly on cost."},
    {"tag_obj_trust", "Trust objection", "objection",
     "They doubt it works, doubt you, or asked for something that would prove you are real."},
    {"tag_obj_timing", "Timing objection", "objection",
     "They want it but not now — a date, a season, or after something else finishes."},
    {"tag_obj_approval", "Needs approval", "objection",
     "Somebody else has to agree — a partner, a spouse, a business partner."},
    {"tag_obj_burned", "Bad past experience", "objection",
     "They tried something like this before and it did not work, or they were let down."},
    {"tag_risk_shopper", "Price shopper", "risk",
     "Across the conversation their questions are almost entirely about cost and discounts, with little interest in "
     "the outcome. Not somebody who simply asked the price."},
    {"tag_risk_freebie", "Freebie seeker", "risk",
     "They have repeatedly asked for free material or advice and shown no interest in paying for anything."},
    {"tag_risk_waster", "Time waster", "risk",
     "Sustained back-and-forth consuming real time with no genuine buying intent at any point. A high bar: someone who "
     "cannot afford it right now is NOT this."},
    {"tag_rel_customer", "Existing customer", "relationship",
     "They have paid and are being delivered to, or are talking about work already under way."},
    {"tag_rel_past", "Past customer", "relationship", "They bought before and are not currently being delivered to."},
    {"tag_rel_referral", "Referral", "relationship", "They said somebody sent them, or named who told them about you."},
    {"tag_sig_included", "Asked what's included", "signal",
     "They asked what they actually GET — what is in it, what is covered, how much of your time, where the edges of "
     "the offer are."},
    {"tag_sig_timeline", "Asked how long", "signal",
     "They asked how long it takes, when they could start, or how quickly they would see something happen."},
    {"tag_sig_discount", "Asked for a discount", "signal",
     "They asked for a lower price, a deal, or whether there is a cheaper option. ⚠️ Not the same as a price "
     "objection: asking for a discount is an attempt to BUY."},
    {"tag_budget_confirmed", "Budget confirmed", "budget",
     "They have said in words, or shown by paying, that the money is available. A number they named for themselves "
     "counts; a number you named and they did not refuse does not."},
    {"tag_budget_none", "No budget", "budget",
     "They have said they cannot afford it or have no money right now. An absence, not a disagreement — this is NOT "
     "the price objection."},
    {"tag_budget_plan", "Asked about a payment plan", "budget",
     "They asked to split the cost, pay monthly, or pay in instalments. Usually a buying signal wearing a money "
     "question."},
    {"tag_obj_think", "Wants to think", "objection",
     "They have not said no and have not committed: they want to think about it, sit on it, or come back to it. The "
     "most common way a live conversation stops."},
    {"tag_obj_fit", "Doubts it fits them", "objection",
     "They believe it may not work for THEIR situation specifically — their niche, their size, their market, their "
     "country. They are not arguing about the price or doubting you; they doubt it applies to them."},
    {"tag_risk_pitching", "Pitching us", "risk",
     "They are selling THEIR product or service to us rather than asking about ours. A stranger opening with their own "
     "offer is not a lead, however polite it is — unless we pitched back and they engaged with what we sell."},
    {"tag_risk_competitor", "Competitor", "risk",
     "They work in the same business as us and are looking at how we do it. Asking about method and pricing with no "
     "sign of a problem of their own to solve."},
    {"tag_risk_curious", "Just curious", "risk",
     "Interested in the person, the story or the content, with no sign of wanting to buy anything. Friendly, engaged, "
     "and not a customer."},
    {"tag_rel_audience", "Follows our content", "relationship",
     "They were watching before they wrote — they mention a post, a video, a podcast, or say they have been following "
     "for a while. Warmth that did not come from this conversation."},
};

constexpr IntentTags::Seed kFactSeeds[] = {
    {"tag_origin_outbound", "Outbound", "origin", "You opened this conversation — the first message was yours."},
    {"tag_origin_reengaged", "Re-engaged", "origin", "You reached back out after two weeks or more of silence."},
    {"tag_fact_noreply", "No reply", "engagement", "The last word was yours and they have not answered."},
    {"tag_fact_seen", "Read, no reply", "engagement", "They opened your last message and did not answer it."},
    {"tag_fact_window", "Window closing", "engagement",
     "Instagram's 24-hour reply window on this conversation runs out within six hours."},
};

constexpr const char* kIntentTagInsert =
    "INSERT OR IGNORE INTO tags(id, label, rule, kind, facet, exclusive, hidden, updated_at) "
    "VALUES(?, ?, ?, ?, ?, ?, ?, ?)";
// Completes a row of the same id made before as a plain tag; a row with a
// kind or a rule is the user's and stays as it is.
constexpr const char* kIntentTagComplete =
    "UPDATE tags SET rule = ?, kind = ?, facet = ?, exclusive = ?, hidden = ?, updated_at = ? "
    "WHERE id = ? AND kind IS NULL AND (rule IS NULL OR rule = '')";

void seedIntentList(TavikDB& db, const Clock& clock, std::span<const IntentTags::Seed> seeds, std::string_view kind) {
    for (const auto& seed : seeds) {
        if (!db.writesEnabled()) continue;
        const std::string id(seed.id);
        const std::string meaning(seed.meaning);
        const std::string kindText(kind);
        const std::string facet(seed.facet);
        const std::int64_t exclusive = seed.exclusive() ? 1 : 0;
        const std::int64_t hidden = seed.hidden ? 1 : 0;
        const double now = clock.now();
        // A failed statement rolls back this seed alone; the statement helper
        // has reported it, and the next seed is still tried.
        db.apply("tags", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
            return DemoSeed::exec(h, kIntentTagInsert,
                                  {id, std::string(seed.label), meaning, kindText, facet, exclusive, hidden, now}) &&
                   DemoSeed::exec(h, kIntentTagComplete, {meaning, kindText, facet, exclusive, hidden, now, id});
        });
    }
}

}  // namespace

std::span<const IntentTags::Seed> IntentTags::intents() { return kIntentSeeds; }

std::span<const IntentTags::Seed> IntentTags::facts() { return kFactSeeds; }

void IntentTags::seedIfMissing(TavikDB& db, const Clock& clock) {
    seedIntentList(db, clock, intents(), kIntentKind);
    seedIntentList(db, clock, facts(), kFactKind);
}

void IntentTags::seedIfMissing() { seedIfMissing(TavikDB::shared(), Clock::system()); }

}  // namespace tavik
