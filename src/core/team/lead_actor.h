#pragma once
// Who made a change to a lead: a person by hand, the assistant or an
// automation. Lead writes record it as the change's actor kind ("human",
// "ai" or "automation").
namespace tavik {

enum class LeadActor { human, ai, automation };

// The actor kind a lead's events carry.
inline const char* actorKind(LeadActor by) {
    switch (by) {
        case LeadActor::human:
            return "human";
        case LeadActor::ai:
            return "ai";
        case LeadActor::automation:
            return "automation";
    }
    return "human";
}

}  // namespace tavik
