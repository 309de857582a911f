#pragma once
// The explanation of one tag of a lead, opened from its pill: where the tag
// came from, the assistant's reason and quoted evidence, when it was applied,
// whether the conversation has moved on since, the signal's suggested next
// step (a button that asks the composer for a reply preview) and the removal.
// It writes nothing itself: the removal is the strip's, the step a notice.
#include "core/leads/lead_env.h"
#include "core/leads/signal_freshness.h"
#include "core/messaging/inbox_tag.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QVBoxLayout;

namespace tavik {

class OSPillButton;

class SignalDetailPopover : public QWidget {
    Q_OBJECT
public:
    SignalDetailPopover(std::string person, int revision, ThreadTag tag, std::function<bool()> remove, LeadEnv env,
                        QWidget* parent = nullptr);

    static constexpr int kWidth = 360;
    static constexpr int kPadding = 20;
    static constexpr int kSpacing = 16;

    // A new revision of the person checks the conversation again.
    void setRevision(int revision);

    // The tag's signal: its id, else its label.
    const std::string& signalKey() const { return tag_.id(); }
    bool checkedFreshness() const { return checkedFreshness_; }
    bool current() const;
    bool removalFailed() const { return removalFailed_; }

    // Every text shown, top to bottom (for tests and assistive reading).
    QStringList texts() const;
    // Null while not shown.
    OSPillButton* actionButton() const;
    OSPillButton* removeButton() const { return removeButton_; }

    static QString sourceCaption(const std::string& by);

signals:
    // The popover is done: the action was taken or the tag removed.
    void dismissRequested();

protected:
    bool event(QEvent* e) override;

private:
    void checkFreshness();
    void rebuildAction();
    void takeAction();
    void removeTag();

    std::string person_;
    int revision_;
    ThreadTag tag_;
    std::function<bool()> remove_;
    LeadEnv env_;
    std::optional<double> lastMessageAt_;
    std::optional<double> lastInboundAt_;
    bool checkedFreshness_ = false;
    bool removalFailed_ = false;

    QVBoxLayout* column_;
    QWidget* actionBlock_ = nullptr;
    QLabel* stale_;
    QLabel* guidance_;
    OSPillButton* action_ = nullptr;
    QLabel* actionCaption_;
    QLabel* error_;
    OSPillButton* removeButton_;
};

}  // namespace tavik
