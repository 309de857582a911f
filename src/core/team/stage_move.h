#pragma once
// Who made a change to a lead: a person, the assistant or an automation, in
// that order. Lead writes record it as the change's actor.
namespace tavik {

struct StageMove {
    enum class By { person, assistant, automation };
};

}  // namespace tavik
