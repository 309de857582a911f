#pragma once
// One clickable teammate in the assignment panel: avatar, name, a short word
// on their role ("You" for the signed-in member), and a checkmark on the one
// who holds the slot now. Runs the action it is given; nothing else.
#include "core/team/team_member.h"
#include "ui/design/os_button.h"

#include <functional>

namespace tavik {

class TeamPickRow : public OSButton {
    Q_OBJECT
public:
    static constexpr double kAvatar = 38;

    TeamPickRow(TeamMember member, TeamSlot slot, bool current, bool isMe, std::function<void()> tap,
                QWidget* parent = nullptr);

    // "You"; else "Owner", "Setter" or "Closer" by the lower-cased role; else
    // "Setter · Closer".
    static QString subtitle(const TeamMember& member, bool isMe);

    const TeamMember& member() const { return member_; }
    bool current() const { return current_; }
    // Whether the wash is drawn (pointer over it, or the current holder).
    bool washed() const { return hovering() || current_; }

    QSize sizeHint() const override;

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    TeamMember member_;
    TeamSlot slot_;
    bool current_;
    bool isMe_;
};

}  // namespace tavik
