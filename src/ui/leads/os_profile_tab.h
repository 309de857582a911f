#pragma once
// A lead's profile tab: what the assistant read from the conversation, which
// teammates work the lead, and how to reach the lead. Top to bottom, in a
// vertical scroller: the "You started this conversation" label for leads the
// business reached first; then either the private card (a private or
// archived conversation: no read, no assistant, no team or evidence) or the
// read card, the "Key quotes" and "Unanswered questions" fold cards, the
// sales evidence card and the assigned-team card; last the contact section
// with the handle, e-mail and phone cells.
//
// The state and the load live in `ProfileTabModel`; the tab follows it and
// the process's `SummaryEngine`. Main thread only.
#include "core/leads/profile_tab_model.h"
#include "core/messaging/thread_row_model.h"
#include "core/team/team_member.h"
#include "core/util/subscription.h"
#include "ui/leads/sales_evidence_card.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QScrollArea;
class QVBoxLayout;

namespace tavik {

class Clock;
class CopyButton;
class DelayScheduler;
class ReadCard;
class SummaryEngine;
class TavikReadDisclosure;
class TeamSlotMenu;
class TeamStore;

// What the tab reads beside its row; every null or empty value means the
// workspace's own.
struct OSProfileTabEnv {
    ProfileTabModel::Env model;
    SummaryEngine* engine = nullptr;
    TeamStore* team = nullptr;
    const Clock* clock = nullptr;
    // Runs the copy buttons' check-mark resets; Qt timers when null.
    DelayScheduler* scheduler = nullptr;
    SalesEvidenceCard::Env evidence;
};

// One contact cell: its mark, the value (or "Not shared yet") and, for a
// value, its copy button.
class ContactCell : public QWidget {
    Q_OBJECT
public:
    enum class Glyph { instagram, envelope, phone };
    static constexpr const char* kNotShared = "Not shared yet";

    ContactCell(Glyph glyph, const std::string& value, DelayScheduler* scheduler, QWidget* parent = nullptr);

    Glyph glyph() const { return glyph_; }
    // The value as given; empty shows "Not shared yet".
    QString value() const { return value_; }
    QString shownText() const;
    // Null for an empty value.
    CopyButton* copyButton() const { return copy_; }

private:
    Glyph glyph_;
    QString value_;
    QLabel* text_;
    CopyButton* copy_ = nullptr;
};

class OSProfileTab : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kOutbound = "You started this conversation";
    static constexpr const char* kPrivateTitle = "Private conversation";
    static constexpr const char* kPrivateText =
        "Only you can view this conversation. Tavik\u2019s AI and automations are off here.";
    static constexpr const char* kTeamTitle = "Assigned team";
    static constexpr const char* kTeamHelp = "The setter opens the conversation; the closer takes the call.";

    using Env = OSProfileTabEnv;

    OSProfileTab(const ThreadRowModel& thread, std::int64_t revision, QWidget* parent = nullptr, Env env = {});
    ~OSProfileTab() override;

    // The host shows another row or a new revision: the load is keyed again.
    void showLead(const ThreadRowModel& thread, std::int64_t revision);
    std::int64_t revision() const { return revision_; }

    ProfileTabModel& model() { return *model_; }
    const ProfileTabModel& model() const { return *model_; }
    // Folds or unfolds a section of the read.
    void toggle(const std::string& key);

    // Shown pieces, null while absent.
    QWidget* outboundLabel() const { return outbound_; }
    QWidget* privateCard() const { return private_; }
    ReadCard* readCard() const { return readCard_; }
    TavikReadDisclosure* foldCard(const std::string& key) const;
    SalesEvidenceCard* salesEvidence() const { return evidence_; }
    QWidget* teamCard() const { return team_; }
    TeamSlotMenu* slotMenu(TeamSlot slot) const;
    // Handle, e-mail and phone, in that order (always three).
    ContactCell* contactCell(int index) const;
    QScrollArea* scroller() const { return scroll_; }

    // As tall as the content at the current width: a host that places the
    // tab at its ideal height gives it all the room it has, and the scroller
    // takes over beyond that.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void sync();
    void rebuildFolds();
    void rebuildTeam();
    void rebuildContact();
    QWidget* privateCardView();
    QWidget* teamCardView();
    QWidget* contactSection();

    Env env_;
    std::unique_ptr<ProfileTabModel> model_;
    SummaryEngine& engine_;
    TeamStore& teamStore_;
    const Clock& clock_;
    std::int64_t revision_;

    // What the pieces were last built from.
    bool builtPrivate_ = false;
    bool builtOutbound_ = false;
    std::optional<std::optional<ChatSummary>> foldsFrom_;
    std::optional<std::pair<std::string, std::string>> teamFrom_;
    std::optional<PersonProfile> contactFrom_;
    std::string contactHandle_;
    bool teamPending_ = false;

    QScrollArea* scroll_;
    QWidget* page_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* outbound_ = nullptr;
    QWidget* private_ = nullptr;
    ReadCard* readCard_ = nullptr;
    TavikReadDisclosure* quotes_ = nullptr;
    TavikReadDisclosure* questions_ = nullptr;
    SalesEvidenceCard* evidence_ = nullptr;
    QWidget* team_ = nullptr;
    QVBoxLayout* teamSlots_ = nullptr;
    TeamSlotMenu* setter_ = nullptr;
    TeamSlotMenu* closer_ = nullptr;
    QVBoxLayout* contactColumn_ = nullptr;
    ContactCell* cells_[3] = {};
    Subscription modelWatch_;
};

}  // namespace tavik
