#pragma once
// The dark navigation rail at the leading edge of the main window: the brand,
// the expand/collapse button, one tab per section with a light highlight that
// slides to the selected tab, the update badge and the account row. It is
// 224 points wide expanded and 104 collapsed, remembers that choice, and
// tightens its rhythm when the window's content is under 800 points tall.
#include "core/shell/rail_metrics.h"
#include "core/shell/room_section.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tavik {

class AnimatedValue;
class OSButton;
class RoomAccountRow;
class WorkspaceTab;
class WorkspaceTabHighlight;

// What the rail borrows from rooms built elsewhere; the program installs
// them at start-up. Left out: no update badge (and no room kept for it) and
// no daily-brief dot.
struct WorkspaceRailParts {
    // The software-update badge, built once per rail, in its narrow form
    // when `compact`; told when the rail changes width.
    std::function<QWidget*(bool compact, QWidget* parent)> updateBadge;
    std::function<void(QWidget* badge, bool compact)> setUpdateBadgeCompact;
    // The badge shows something (its phase is not hidden).
    std::function<bool()> updateBadgeShowing;
    // Today's brief is ready and unread.
    std::function<bool()> briefUnread;

    static void install(WorkspaceRailParts parts);
    static const WorkspaceRailParts& current();
};

class WorkspaceRail : public QWidget {
public:
    struct Inputs {
        std::vector<RoomSection> tabs;
        std::string selection;
        std::optional<RoomAccount> account;
        bool fullScreen = false;
        bool settingsSelected = false;
        // The launch scene's copy: no update badge, and choosing does nothing.
        bool launchPreview = false;
    };

    explicit WorkspaceRail(Inputs inputs, QWidget* parent = nullptr);

    void setTabs(std::vector<RoomSection> tabs);
    void setSelection(const std::string& id);
    void setAccount(std::optional<RoomAccount> account);
    void setFullScreen(bool fullScreen);
    void setSettingsSelected(bool selected);

    // Called with a tab's id when choosing it writes the selection.
    std::function<void(const std::string&)> onSelect;
    // Called on every step of a width change.
    std::function<void()> onWidthChanged;

    const std::string& selection() const { return inputs_.selection; }
    bool expanded() const { return expanded_; }
    // The expand/collapse button's action.
    void toggleExpanded();
    RailMetrics metrics() const;
    double currentWidth() const;

    WorkspaceTab* tab(const std::string& id) const;
    const std::vector<WorkspaceTab*>& tabs() const { return tabs_; }
    OSButton* toggleButton() const { return toggle_; }
    RoomAccountRow* accountRow() const { return account_; }
    QWidget* updateBadge() const { return badge_; }
    // Where the "ask" separator is drawn; empty without an "ask" tab.
    QRectF separatorRect() const { return separator_; }
    // The selected tab's rectangle as the highlight draws it now; none when
    // the selection names no tab.
    std::optional<QRectF> highlightRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend class WorkspaceTabHighlight;
    void buildTabs();
    void buildBadge();
    void choose(WorkspaceTab* tab);
    void layoutRail();
    double textOpacity() const;
    void paintToggleLabel(QPainter& p, const QRectF& rect);

    Inputs inputs_;
    bool expanded_;
    AnimatedValue* width_;
    AnimatedValue* highlightY_;
    std::optional<std::string> highlightFor_;
    OSButton* toggle_;
    std::vector<WorkspaceTab*> tabs_;
    WorkspaceTabHighlight* highlight_;
    QWidget* badge_ = nullptr;
    RoomAccountRow* account_ = nullptr;
    QRectF header_;
    QRectF separator_;
    // What the rail's own drawing was last laid out for.
    std::tuple<double, double, bool, QRectF> paintedChrome_;
};

}  // namespace tavik
