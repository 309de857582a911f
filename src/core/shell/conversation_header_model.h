#pragma once
// What the header over an open conversation offers, decided from the row in
// hand without drawing anything: its four action glyphs, the follow-up and
// "More actions" menus built at the click, the question it hands to the
// assistant, and what a menu choice does. Every write goes to the piece that
// owns the data (follow-ups, the archive flag, the assistant's pending
// prompt); after a menu choice the inbox is asked to rebuild from the store.
//
// The role, the member id and the reply right are read anew at every call,
// so a change of sign-in shows at the next drawing or click. Main thread.
#include "core/messaging/thread_row_model.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class Clock;
class InboxModel;
class TavikDB;

// One circular action of the header.
struct HeaderGlyphSpec {
    enum class Action { followUp, handOff, privacy, more };
    Action action = Action::more;
    std::string name;  // symbol name
    bool on = false;
    bool enabled = true;
    std::string title;
    std::string help;
    bool operator==(const HeaderGlyphSpec&) const = default;
};

// A pop-up menu of the header, built from the row as it stood at the click.
struct HeaderMenu {
    enum class Action { dismissAutomatic, clearFollowUp, followUpAt, explain, ask, archive };
    struct Item {
        std::string title;
        std::string symbol;
        bool enabled = true;
        Action action = Action::followUpAt;
        double at = 0;  // the follow-up time of a preset
        bool operator==(const Item&) const = default;
    };
    ThreadRowModel row;
    std::vector<Item> items;
};

class ConversationHeaderModel {
public:
    struct Env {
        TavikDB* db = nullptr;              // null: the shared store
        const Clock* clock = nullptr;       // null: the system clock
        std::function<std::string()> role;  // null: Actor::role
        std::function<std::string()> me;    // null: Actor::me
        // Whether a hand-off editor exists to open; null: none does.
        std::function<bool()> handOffAvailable;
        std::string zone;  // the follow-up mornings' time zone; empty: the system's
    };

    // What the view still has to do after a choice.
    enum class Outcome { nothing, done, openAssessment };

    ConversationHeaderModel(InboxModel& model, Env env);

    // Follow up, hand off, hide or unhide (owners only), more actions.
    std::vector<HeaderGlyphSpec> glyphs(const ThreadRowModel& row) const;
    // Empty when the user may not reply to the lead.
    HeaderMenu followUpMenu(const ThreadRowModel& row) const;
    // Empty when nothing applies: no menu opens.
    HeaderMenu moreMenu(const ThreadRowModel& row) const;

    // Runs the chosen item's action, then asks the inbox to rebuild from the
    // store. No index (the menu was dismissed), an index outside the menu or
    // a disabled item runs nothing and asks nothing.
    Outcome choose(const HeaderMenu& menu, std::optional<int> index);

    // The question handed to the assistant about a lead, with the stored
    // name and the handle without its "@" characters.
    static std::string askPrompt(const std::string& displayName, const std::string& handle);
    static constexpr const char* kAskOpened = "tavik.ask.open";

    std::string role() const;
    bool mayReply(const ThreadRowModel& row) const;
    InboxModel& inbox() const { return model_; }

private:
    TavikDB& db() const;
    const Clock& clock() const;
    std::string me() const;

    InboxModel& model_;
    Env env_;
};

}  // namespace tavik
