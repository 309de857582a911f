#pragma once
// The notice at the foot of a conversation the signed-in teammate may read
// but not reply to: "Here to help", why, and a "Team chat" button that asks
// the workspace to open the lead's conversation on its "Team" tab
// ("tavik.inbox.openThread" with the person id and "tab" = "Team").
//
// Main thread only.
#include <QWidget>

#include <string>

namespace tavik {

class OSButton;

// A plain rounded surface in one fill: the notice's card and the help
// panel's teammate rows.
class LeadReadOnlyNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Here to help";
    static constexpr const char* kExplain = "Only assigned teammates and the owner can reply to this lead.";
    static constexpr const char* kTeamChat = "Team chat";
    static constexpr const char* kTeamTab = "Team";

    explicit LeadReadOnlyNotice(std::string personId, QWidget* parent = nullptr);

    const std::string& personId() const { return personId_; }
    OSButton* teamChatButton() const { return teamChat_; }

private:
    std::string personId_;
    OSButton* teamChat_ = nullptr;
};

}  // namespace tavik
