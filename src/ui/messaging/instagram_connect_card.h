#pragma once
// The prompt that asks the workspace owner, once, to connect the workspace's
// Instagram account, filling its host's area: a light page with the setup
// card in a scroll view. The flow (start the browser approval, watch the link
// until it is ready, leave and mark the owner asked) is the connect flow's;
// this view feeds the setup card from it, from the link's account and from
// whether the onboarding window is showing.
#include "core/messaging/instagram_connect_ask.h"
#include "core/util/subscription.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace tavik {

class InstagramLink;
class InstagramSetupCard;
class OnboardWindow;

class InstagramConnectCard : public QWidget {
    Q_OBJECT
public:
    struct Env {
        InstagramLink* link = nullptr;        // null: the shared link
        TavikDB* db = nullptr;                // null: the workspace store
        DelayScheduler* scheduler = nullptr;  // null: the program's main-thread scheduler
        OnboardWindow* onboarding = nullptr;  // null: the shared onboarding window
    };

    explicit InstagramConnectCard(std::function<void()> done, QWidget* parent = nullptr);
    InstagramConnectCard(std::function<void()> done, Env env, QWidget* parent = nullptr);
    ~InstagramConnectCard() override;

    // Whether the root view should show the card now, and the asked-once flag.
    static bool shouldAsk() { return InstagramConnectAsk::shouldAsk(); }
    static void markAsked() { InstagramConnectAsk::markAsked(); }

    InstagramConnectFlow& flow() { return *flow_; }
    InstagramSetupCard* setupCard() const { return card_; }

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void feed();

    Env env_;
    std::unique_ptr<InstagramConnectFlow> flow_;
    InstagramSetupCard* card_ = nullptr;
    bool appeared_ = false;
    std::vector<Subscription> watches_;
};

}  // namespace tavik
