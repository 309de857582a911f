#pragma once
// One tab of the workspace rail and the label it draws. The label is drawn
// twice for the selected tab: light on the rail by the tab itself, and in
// dark ink by the rail's sliding highlight, which shows through the outline
// of the selected tab only.
#include "core/shell/room_section.h"
#include "ui/design/os_button.h"

#include <QColor>

namespace tavik {

class WorkspaceTabLabel {
public:
    struct Look {
        bool darkInk = false;
        bool expanded = true;
        bool hovered = false;
        // How far the texts have faded in (1 expanded, 0 collapsed; in
        // between while the rail changes width).
        double textOpacity = 1;
        // The daily brief waits unread (drawn beside the "ask" entry).
        bool briefUnread = false;
    };

    static QColor lightInk();
    static QColor mutedInk();
    static QColor darkInk();
    static QColor foreground(const Look& look);

    // Draws the label into `rect` (the tab without its leading inset); `w`
    // is asked whether the startup reveal still covers the icon and count.
    static void paint(QPainter& p, const QRectF& rect, const RoomSection& section, const Look& look, const QWidget* w);
};

class WorkspaceTab : public OSButton {
public:
    WorkspaceTab(RoomSection section, QWidget* parent = nullptr);

    const RoomSection& section() const { return section_; }
    void setSection(RoomSection section);
    void setSelected(bool selected);
    void setLook(bool expanded, double textOpacity, bool briefUnread);
    bool selected() const { return selected_; }
    // Hovered and not selected: the faint fill and the light label show.
    bool showsHoverFill() const { return hovering() && !selected_; }

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    void describe();

    RoomSection section_;
    bool selected_ = false;
    bool expanded_ = true;
    double textOpacity_ = 1;
    bool briefUnread_ = false;
};

}  // namespace tavik
