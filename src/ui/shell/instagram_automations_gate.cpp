#include "ui/shell/instagram_automations_gate.h"

#include "core/messaging/instagram_link.h"
#include "core/team/actor.h"

namespace tavik {

InstagramAutomationsGate::InstagramAutomationsGate(Env env, QWidget* parent)
    : QWidget(parent), env_(std::move(env)), link_(env_.link ? *env_.link : InstagramLink::shared()) {
    setObjectName(QStringLiteral("tavik.automations.gate"));
    if (!env_.isOwner) env_.isOwner = [] { return Actor::isOwner(); };
    card_ = new InstagramGateCard(InstagramGateCard::Kind::automations, link_, env_.isOwner, env_.connect, this);
    auto redraw = [this](const auto&) { update_(); };
    watches_.push_back(link_.connection.observe(redraw));
    watches_.push_back(link_.hasLoadedStatus.observe(redraw));
    watches_.push_back(link_.busy.observe(redraw));
    watches_.push_back(link_.lastError.observe(redraw));
    update_();
}

InstagramAutomationsGate::~InstagramAutomationsGate() { watches_.clear(); }

bool InstagramAutomationsGate::showsRoom() const { return link_.hasLoadedStatus.get() && link_.ready(); }

void InstagramAutomationsGate::showEvent(QShowEvent*) {
    if (shown_) return;
    shown_ = true;
    if (!link_.hasLoadedStatus.get()) link_.refresh();
}

void InstagramAutomationsGate::update_() {
    const bool ready = showsRoom();
    if (ready && !room_ && env_.buildRoom) {
        room_ = env_.buildRoom(this);
        if (room_) {
            room_->setParent(this);
            room_->setGeometry(rect());
            room_->show();
        }
    } else if (!ready && room_) {
        room_->hide();
        room_->deleteLater();
        room_ = nullptr;
    }
    if (!ready) card_->refresh();
    card_->setVisible(!ready);
    if (!ready) card_->raise();
}

void InstagramAutomationsGate::resizeEvent(QResizeEvent*) {
    card_->setGeometry(rect());
    if (room_) room_->setGeometry(rect());
}

}  // namespace tavik
