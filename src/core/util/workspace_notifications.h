#pragma once
// The names rooms of the workspace post to steer one another without holding
// references to each other. The main value travels under kObjectKey of the
// user info, secondary values under their own keys; observers register by
// name alone and check the value themselves.
namespace tavik::workspace {

inline constexpr const char* kObjectKey = "object";

// Object: a conversation key. "tab": the lead panel tab to show.
inline constexpr const char* inboxOpenThread = "tavik.inbox.openThread";
// Object: a person id. "kind": "direct", "pivot" or "question"; "signal": a
// signal tag's id or label.
inline constexpr const char* inboxDraftReply = "tavik.inbox.draftReply";
// Object: an automation id.
inline constexpr const char* automationsLiveCard = "tavik.automations.liveCard";
// Object: the result of a screenshot import.
inline constexpr const char* automationsImported = "tavik.automations.imported";
// Object: an automation id.
inline constexpr const char* automationsEdited = "tavik.automations.edited";
// Object: a step id.
inline constexpr const char* automationsPicked = "tavik.automations.picked";
// Object: a time as seconds since 1970, in decimal.
inline constexpr const char* calendarOpenDay = "tavik.calendar.openDay";
// No object: bring up the assistant's Ask world.
inline constexpr const char* askOpen = "tavik.ask.open";

}  // namespace tavik::workspace
