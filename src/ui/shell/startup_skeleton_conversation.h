#pragma once
// The middle and right columns of the inbox's startup skeleton: an open
// conversation (header with its buttons, a run of message bubbles sitting on
// the bottom edge, the suggested replies and the real composer, inert) and
// the lead context panel (dark header, tabs with Profile active, light cards).
#include "ui/shell/startup_skeleton_canvas.h"

#include <QStringList>
#include <functional>
#include <string>

namespace tavik {

class OSComposer;

class InboxStartupConversationSkeleton : public StartupSkeletonCanvas {
public:
    static constexpr QColor kBubbleOutgoing{38, 38, 38};  // grey of white level 0.15
    static constexpr QColor kBubbleIncoming{242, 242, 247};

    // `role` answers the signed-in person's role each time the view is laid
    // out; the owner gets the "Hide lead" button too.
    explicit InboxStartupConversationSkeleton(std::function<std::string()> role, QWidget* parent = nullptr);

    // The header's buttons, by title, as laid out last.
    const QStringList& headerButtons() const { return headerButtons_; }
    int messageCount() const { return messages_; }
    OSComposer* composer() const { return composer_; }

protected:
    void layoutSkeleton(const QSizeF& size) override;

private:
    std::function<std::string()> role_;
    OSComposer* composer_;
    QStringList headerButtons_;
    int messages_ = 0;
};

class InboxStartupDetailSkeleton : public StartupSkeletonCanvas {
public:
    static constexpr QColor kPanelDark{36, 36, 36};  // grey of white level 0.14
    static constexpr QColor kCardGrey{242, 242, 247};
    static constexpr double kHeaderHeight = 142;
    static constexpr double kTabsHeight = 40;

    explicit InboxStartupDetailSkeleton(QWidget* parent = nullptr);

protected:
    void layoutSkeleton(const QSizeF& size) override;
    void paintEvent(QPaintEvent*) override;
};

}  // namespace tavik
