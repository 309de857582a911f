#pragma once
// The frame of the main window around the world on screen: the navigation
// rail at the leading edge and the world's content in a rounded panel beside
// it. It owns no navigation state: the selection is written back through
// `onSelect`.
#include "core/shell/room_section.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class RoomShell : public QWidget {
public:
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

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* content_;
    std::vector<RoomSection> sections_;
    std::string selection_;
    std::optional<RoomAccount> account_;
    bool settingsSelected_ = false;
    bool fullScreen_ = false;
};

}  // namespace tavik
