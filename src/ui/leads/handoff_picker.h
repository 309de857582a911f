#pragma once
// The compact "Assign teammates" panel for one lead, opened in a popover by
// the conversation header: one slot menu per slot (setter above closer), an
// optional handoff note that goes with the next assignment, "Assignment
// saved" after one, and "Invite to help", which opens the lead-help panel.
//
// The picker writes nothing itself: the slot menus assign through the
// roster, which refuses a user who may not reply to the lead (and the menus
// are disabled for one). After a successful assignment the picker reads the
// lead again, shows "Assignment saved", empties the note and calls
// `changed`. Main thread only.
#include "core/leads/profile_query.h"
#include "ui/design/os_popover.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace tavik {

class AssignmentButton;
class TavikDB;
class TeamSlotMenu;
class TeamStore;

class LeadHandoffPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Assign teammates";
    static constexpr const char* kNotLoaded = "This lead could not be loaded.";
    static constexpr const char* kSaved = "Assignment saved";
    static constexpr int kHelpWidth = 360;

    LeadHandoffPicker(TavikDB& db, TeamStore& team, std::string personId, std::string name,
                      std::function<void()> changed, QWidget* parent = nullptr);
    ~LeadHandoffPicker() override;

    // Another lead: its record, no note, "Assignment saved" hidden.
    void setLead(std::string personId, std::string name);
    // Reads the lead again and changes nothing else ("Try again").
    void reload();
    // Closes the popover holding the picker (the close button).
    void dismiss();
    // Opens the lead-help panel above the invite button.
    void inviteToHelp();

    const std::string& personId() const { return personId_; }
    const std::optional<PersonProfile>& profile() const { return profile_; }
    bool saved() const { return saved_; }
    bool helping() const;
    QString note() const;

    // Parts, for tests and pictures.
    TeamSlotMenu* setterMenu() const { return setter_; }
    TeamSlotMenu* closerMenu() const { return closer_; }
    QPlainTextEdit* noteField() const { return note_; }
    QLabel* savedLabel() const { return savedLine_; }
    QWidget* failure() const { return failure_; }
    AssignmentButton* tryAgainButton() const { return tryAgain_; }
    AssignmentButton* closeButton() const { return close_; }
    AssignmentButton* inviteButton() const { return invite_; }
    OSPopover* helpPopover() const { return help_; }

private:
    void load();
    void assigned();
    // Reads the lead and shows it with `saved`, emptying the note when asked.
    void read(bool saved, bool clearNote);
    void rebuildSlots();
    void fitNote();
    void refresh();

    TavikDB& db_;
    TeamStore& team_;
    std::string personId_;
    std::string name_;
    std::function<void()> changed_;
    std::optional<PersonProfile> profile_;
    bool saved_ = false;
    // Set while the picker itself empties the note, so that is not an edit.
    bool clearing_ = false;

    QLabel* nameLine_ = nullptr;
    AssignmentButton* close_ = nullptr;
    QWidget* failure_ = nullptr;
    AssignmentButton* tryAgain_ = nullptr;
    QWidget* slots_ = nullptr;
    QVBoxLayout* slotsLayout_ = nullptr;
    TeamSlotMenu* setter_ = nullptr;
    TeamSlotMenu* closer_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QWidget* savedRow_ = nullptr;
    QLabel* savedLine_ = nullptr;
    AssignmentButton* invite_ = nullptr;
    QPointer<OSPopover> help_;
};

}  // namespace tavik
