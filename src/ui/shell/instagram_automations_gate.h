#pragma once
// Stands in front of the Automations room: the room shows only while the
// link's status is loaded and ready for the inbox; otherwise the gate's card
// (see InstagramGateCard). Leaving the ready state removes the room, whose
// own state is then lost; it is built anew when the status is ready again.
#include "ui/shell/instagram_inbox_gate.h"

namespace tavik {

class InstagramAutomationsGate : public QWidget {
    Q_OBJECT
public:
    struct Env : InstagramGateEnv {
        // Builds the Automations room over the inbox model.
        std::function<QWidget*(QWidget* parent)> buildRoom;
    };

    explicit InstagramAutomationsGate(Env env, QWidget* parent = nullptr);
    ~InstagramAutomationsGate() override;

    bool showsRoom() const;
    QWidget* room() const { return room_; }
    InstagramGateCard* card() const { return card_ && card_->isVisibleTo(this) ? card_ : nullptr; }

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void update_();

    Env env_;
    InstagramLink& link_;
    QWidget* room_ = nullptr;
    InstagramGateCard* card_ = nullptr;
    bool shown_ = false;
    std::vector<Subscription> watches_;
};

}  // namespace tavik
