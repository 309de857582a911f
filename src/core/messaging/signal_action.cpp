#include "core/messaging/signal_action.h"

#include <array>
#include <initializer_list>

namespace tavik {
namespace {

struct SignalActionRow {
    std::initializer_list<std::string_view> ids;
    std::string_view title;
    std::string_view guidance;
};

const std::array<SignalActionRow, 9>& signalActionRows() {
    static const std::array<SignalActionRow, 9> rows{{
        {{"tag_sig_price", "tag_budget_plan"},
         "Answer their pricing question",
         "Use your approved offer and payment terms. If a detail is missing, ask your team rather than inventing "
         "it."},
        {{"tag_sig_call"},
         "Help them book a call",
         "Acknowledge their request and offer the next booking step. A request is not a confirmed booking."},
        {{"tag_sig_start", "tag_sig_fast"},
         "Help them take the next step",
         "Answer how to get started using your actual offer and onboarding process."},
        {{"tag_sig_proof", "tag_obj_trust", "tag_obj_burned"},
         "Address their concern",
         "Acknowledge their concern and use relevant evidence you actually have. Do not invent results or "
         "testimonials."},
        {{"tag_obj_price", "tag_budget_none"},
         "Understand the budget concern",
         "Clarify what is affordable and explain the offer without inventing discounts or pressuring them."},
        {{"tag_obj_fit", "tag_obj_approval", "tag_obj_think", "tag_obj_timing"},
         "Work through the blocker",
         "Ask one useful question about the concern that is still unresolved."},
        {{"tag_sig_included", "tag_sig_timeline"},
         "Answer their question",
         "Give a direct answer grounded in your approved offer."},
        {{"tag_temp_cold", "tag_fact_noreply"},
         "Prepare a relevant follow-up",
         "Reconnect to their last real question or stated goal. Keep it brief and give them room to decline."},
        {{"tag_fact_window"},
         "Review the next reply",
         "Check the latest message and available reply window before responding."},
    }};
    return rows;
}

}  // namespace

std::optional<SignalAction> SignalAction::forTag(std::string_view tagId) {
    for (const auto& row : signalActionRows()) {
        for (std::string_view id : row.ids) {
            if (id == tagId) return SignalAction{std::string(row.title), std::string(row.guidance)};
        }
    }
    return std::nullopt;
}

}  // namespace tavik
