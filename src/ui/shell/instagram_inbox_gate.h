#pragma once
// The views between the workspace root and the two worlds that need the
// workspace's Instagram account.
//
// The inbox gate shows the inbox world while an account is linked. During
// start-up it shows the world as a masked placeholder until the first status
// read has an answer or an error, or until the start-up reveal begins;
// otherwise it shows a card that says why the inbox cannot open. Once an
// account has been seen linked, its world stays built, invisible, behind the
// card, so it comes back as it was when the same account is linked again; a
// different account builds a new world and clears the inbox selection. The
// gate also hosts the history import surface (owner only, while linked).
//
// The card of both gates: a tile, a title and a message, the link's last
// error, "Connect Instagram" for the owner (everyone else is told to ask the
// owner) and "Check connection".
#include "core/util/subscription.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class Clock;
class DelayScheduler;
class HistoryImportSurface;
class InboxModel;
class InboxStartupClock;
class InstagramLink;
class OSPillButton;

// The two gates' own readings of the world around them.
struct InstagramGateEnv {
    InstagramLink* link = nullptr;                // null: the shared link
    std::function<bool()> isOwner;                // null: the signed-in actor's role
    std::function<std::string()> accessIdentity;  // null: the signed-in actor's
    std::function<void()> connect;                // the root's request for the connect card
};

// The card both gates show while their world cannot open.
class InstagramGateCard : public QWidget {
    Q_OBJECT
public:
    enum class Kind { inbox, automations };
    static constexpr const char* kInboxId = "tavik.inbox.disconnected";
    static constexpr const char* kAutomationsId = "tavik.automations.disconnected";
    static constexpr const char* kAskOwnerText = "Ask your workspace owner to reconnect Instagram.";
    static QColor ink();       // sRGB 14, 15, 17
    static QColor mutedInk();  // the ink at 62 %

    InstagramGateCard(Kind kind, InstagramLink& link, std::function<bool()> isOwner, std::function<void()> connect,
                      QWidget* parent = nullptr);
    // Draws the link's state again.
    void refresh();

    QString title() const;
    QString message() const;
    std::optional<QString> error() const;
    OSPillButton* connectButton() const { return connect_; }
    OSPillButton* checkButton() const { return check_; }
    // The line for members who are not the owner, when shown.
    std::optional<QString> askOwnerLine() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind kind_;
    InstagramLink& link_;
    std::function<bool()> isOwner_;
    std::function<void()> connect_fn_;
    QWidget* body_ = nullptr;
    OSPillButton* connect_ = nullptr;
    OSPillButton* check_ = nullptr;
    bool askOwner_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

class InstagramInboxGate : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kStartupPendingKey = "startup-pending";

    struct Env : InstagramGateEnv {
        InboxModel* inbox = nullptr;                // the live inbox: selection and reload
        InboxStartupClock* startupClock = nullptr;  // null: the program's, when installed
        // Builds the inbox world (the root's builder, over the gate's inbox,
        // room gate and active flag).
        std::function<QWidget*(QWidget* parent)> buildWorld;
        // The history import's timers and requests; empty members: the program's.
        DelayScheduler* scheduler = nullptr;
        const Clock* clock = nullptr;
    };

    explicit InstagramInboxGate(Env env, QWidget* parent = nullptr);
    ~InstagramInboxGate() override;

    // The values the gate draws by.
    bool linked() const;
    std::optional<std::string> accountKey() const;
    bool startupPending() const;

    // The inbox world on show (or kept behind the card); null when absent.
    QWidget* world() const { return world_; }
    const std::string& worldKey() const { return worldKey_; }
    // The card, while shown; null otherwise.
    InstagramGateCard* card() const { return card_ && card_->isVisibleTo(this) ? card_ : nullptr; }
    HistoryImportSurface* surface() const { return surface_; }

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void connectionChanged();
    void update_();

    Env env_;
    InstagramLink& link_;
    std::optional<std::string> lastConnectedAccount_;
    HistoryImportSurface* surface_ = nullptr;
    QWidget* layer_ = nullptr;  // holds the world inside the surface
    QWidget* world_ = nullptr;
    std::string worldKey_;
    InstagramGateCard* card_ = nullptr;
    bool shown_ = false;
    std::vector<Subscription> watches_;
};

}  // namespace tavik
