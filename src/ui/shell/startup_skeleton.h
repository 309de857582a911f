#pragma once
// The drawn outline of the whole workspace that the launch scene shows while
// a launch onto the inbox loads: the rail on the charcoal surface, and on the
// light card the inbox header, the conversation list, the open conversation
// and the lead panel, in the geometry of the real ones. It reads no data,
// takes no input and is one accessibility element, "Loading your inbox".
// Its shapes move only while the scene allows it, reduce motion is off and
// the program is the active application.
#include "ui/shell/startup_skeleton_canvas.h"

#include <functional>
#include <string>

namespace tavik {

class InboxStartupConversationSkeleton;
class InboxStartupDetailSkeleton;

class InboxStartupNavigationSkeleton : public StartupSkeletonCanvas {
public:
    InboxStartupNavigationSkeleton(bool expanded, bool fullScreen, int count, QWidget* parent = nullptr);
    void set(bool expanded, bool fullScreen, int count);

protected:
    void layoutSkeleton(const QSizeF& size) override;

private:
    bool expanded_;
    bool fullScreen_;
    int count_;
};

class InboxStartupSkeletonContent : public StartupSkeletonCanvas {
public:
    InboxStartupSkeletonContent(bool showLeadDetails, std::function<std::string()> role, QWidget* parent = nullptr);
    void setShowLeadDetails(bool show);

    InboxStartupConversationSkeleton* conversation() const { return conversation_; }
    InboxStartupDetailSkeleton* detail() const { return detail_; }
    QRectF listRect() const { return list_; }

protected:
    void layoutSkeleton(const QSizeF& size) override;

private:
    bool showLeadDetails_;
    InboxStartupConversationSkeleton* conversation_;
    InboxStartupDetailSkeleton* detail_;
    QRectF list_;
};

class InboxStartupSkeleton : public QWidget {
public:
    static constexpr const char* kExpandedKey = "tavik.workspace.navigationExpanded";
    static constexpr const char* kLeadDetailsKey = "tavik.inbox.showLeadDetails";
    static constexpr QColor kCardGrey{242, 242, 247};

    // What the skeleton reads of the workspace; empty members read the
    // program's own (the user defaults, the worlds offered to the signed-in
    // person, the person's role).
    struct Sources {
        std::function<bool(const char* key)> setting;
        std::function<int()> worldCount;
        std::function<std::string()> role;
    };

    InboxStartupSkeleton(bool animate, bool fullScreen, QWidget* parent = nullptr, Sources sources = {});

    // The launch scene's part: builds a skeleton for (animate, full screen).
    static QWidget* make(bool animate, bool fullScreen, QWidget* parent);

    bool expanded() const { return expanded_; }
    bool showLeadDetails() const { return showLeadDetails_; }
    bool moving() const;
    bool appIsActive() const { return appIsActive_; }
    // The application's activation, as the desktop reports it.
    void setAppIsActive(bool active);
    // Reads the two user defaults again and lays out at once on a change.
    void reloadSettings();

    InboxStartupNavigationSkeleton* rail() const { return rail_; }
    InboxStartupSkeletonContent* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void place();
    void applyMotion();

    Sources sources_;
    bool animate_;
    bool fullScreen_;
    bool expanded_ = true;
    bool showLeadDetails_ = true;
    bool appIsActive_ = false;
    InboxStartupNavigationSkeleton* rail_;
    InboxStartupSkeletonContent* content_;
};

}  // namespace tavik
