#pragma once
// One tag of a lead's strip as a capsule: the main button (the tag's art and
// label) opens the tag's explanation; while the pointer is over the pill a
// small "Remove tag" button shows, and a removal that fails opens the
// explanation instead, where the user can try again and sees the failure.
#include "core/leads/lead_env.h"
#include "core/messaging/inbox_tag.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

namespace tavik {

class OSButton;
class SignalDetailPopover;

class RemovableTag : public QWidget {
    Q_OBJECT
public:
    // The person and the revision the strip shows, the tag as applied, and
    // the removal (true when the tag went).
    RemovableTag(std::string person, int revision, ThreadTag tag, std::function<bool()> remove, LeadEnv env,
                 QWidget* parent = nullptr);

    const ThreadTag& tag() const { return tag_; }
    OSButton* mainButton() const { return main_; }
    OSButton* removeButton() const { return removeButton_; }
    bool hovered() const { return hovered_; }
    // The explanation while it is open.
    SignalDetailPopover* detail() const { return detail_; }

    // Opens the explanation below the pill.
    SignalDetailPopover* openDetail();
    // Runs the removal; on failure opens the explanation.
    void removeNow();

    // "Tavik tagged this — “why”" for a tag with a reason, else "Remove
    // label" while hovered and the label alone otherwise.
    static QString tooltip(const ThreadTag& tag, bool hovered);

    static constexpr double kGap = 4;
    static constexpr double kArt = 16;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    void setHovered(bool on);

    std::string person_;
    int revision_;
    ThreadTag tag_;
    std::function<bool()> remove_;
    LeadEnv env_;
    bool hovered_ = false;
    OSButton* main_;
    OSButton* removeButton_;
    QPointer<SignalDetailPopover> detail_;
};

}  // namespace tavik
