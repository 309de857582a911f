#pragma once
// The frame of the main window around the world on screen: the navigation
// rail at the leading edge and the world's content in a rounded panel beside
// it, on the charcoal field, with the two layers of a change of look (the
// veil and the snapshot of the previous look) laid over everything. It owns
// no navigation state: the selection is written back through `onSelect`.
#include "core/shell/room_section.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class WorkspaceRail;

// The veil and the snapshot laid over the window while a change of look
// dissolves; never takes clicks, and hides itself while there is nothing to
// draw.
class RoomShellLayers : public QWidget {
public:
    struct Look {
        double veil = 0;
        QColor veilColor = Qt::black;
        std::optional<QImage> ghost;
        double ghostOpacity = 0;
    };

    explicit RoomShellLayers(QWidget* parent = nullptr);
    void setLook(Look look);
    const Look& look() const { return look_; }
    // Called each time the snapshot layer comes on screen.
    std::function<void()> onGhostShown;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};

class RoomShell : public QWidget {
public:
    static constexpr double kPanelRadius = 28;
    static constexpr double kPanelPadding = 16;
    static constexpr double kPanelMargin = 8;

    // The shell hosts `content` (the worlds) in its panel and owns it.
    explicit RoomShell(QWidget* content, QWidget* parent = nullptr);

    // The tabs: `sections` in order, then `standalone`.
    void setSections(std::vector<RoomSection> sections, std::vector<RoomSection> standalone = {});
    void setSelection(const std::string& id);
    void setAccount(std::optional<RoomAccount> account);
    void setSettingsSelected(bool selected);
    void setFullScreen(bool fullScreen);

    // Called with a tab's id when a tab without its own action is chosen.
    std::function<void(const std::string&)> onSelect;

    QWidget* content() const { return content_; }
    const std::string& selection() const { return selection_; }
    WorkspaceRail* rail() const { return rail_; }
    RoomShellLayers* layers() const { return layers_; }
    // The rounded panel the content sits in, in the shell's coordinates.
    QRectF panelRect() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void place();
    void followAppearance();

    QWidget* content_;
    std::string selection_;
    WorkspaceRail* rail_;
    RoomShellLayers* layers_;
};

}  // namespace tavik
