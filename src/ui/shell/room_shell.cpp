#include "ui/shell/room_shell.h"

namespace tavik {

// Until the rail is drawn the content fills the frame.
RoomShell::RoomShell(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    content_->setParent(this);
}

void RoomShell::setSections(std::vector<RoomSection> sections, std::vector<RoomSection> standalone) {
    sections_ = std::move(sections);
    for (auto& s : standalone) sections_.push_back(std::move(s));
}

void RoomShell::setSelection(const std::string& id) { selection_ = id; }
void RoomShell::setAccount(std::optional<RoomAccount> account) { account_ = std::move(account); }
void RoomShell::setSettingsSelected(bool selected) { settingsSelected_ = selected; }
void RoomShell::setFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }

void RoomShell::resizeEvent(QResizeEvent*) { content_->setGeometry(rect()); }

}  // namespace tavik
