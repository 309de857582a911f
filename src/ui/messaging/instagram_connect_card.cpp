#include "ui/messaging/instagram_connect_card.h"

#include "core/account/onboard_window.h"
#include "core/messaging/instagram_link.h"
#include "ui/design/design_environment.h"
#include "ui/messaging/instagram_setup_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavik {
namespace {
const QColor kConnectPage(242, 242, 245);
}

InstagramConnectCard::InstagramConnectCard(std::function<void()> done, QWidget* parent)
    : InstagramConnectCard(std::move(done), Env{}, parent) {}

InstagramConnectCard::InstagramConnectCard(std::function<void()> done, Env env, QWidget* parent)
    : QWidget(parent), env_(env) {
    setObjectName(QStringLiteral("tavik.instagram.connectCard"));
    DesignEnvironment::setAppearance(this, Appearance::aqua);
    if (!env_.link) env_.link = &InstagramLink::shared();
    if (!env_.onboarding) env_.onboarding = &OnboardWindow::shared();
    InstagramConnectFlow::Options options;
    options.link = env_.link;
    options.db = env_.db;
    options.scheduler = env_.scheduler;
    options.done = std::move(done);
    flow_ = std::make_unique<InstagramConnectFlow>(std::move(options));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 32, 32, 32);
    column->addStretch();
    card_ = new InstagramSetupCard({}, page);
    column->addWidget(card_);
    column->addStretch();
    scroll->setWidget(page);

    auto refeed = [this](const auto&) { feed(); };
    watches_.push_back(flow_->state.observe(refeed));
    watches_.push_back(flow_->error.observe(refeed));
    watches_.push_back(env_.link->connection.observe(refeed));
    watches_.push_back(env_.onboarding->showing.observe(refeed));
    feed();
}

InstagramConnectCard::~InstagramConnectCard() { watches_.clear(); }

void InstagramConnectCard::feed() {
    const IGConnection& c = env_.link->connection.get();
    InstagramSetupCard::Fields f;
    f.state = flow_->state.get();
    f.username = QString::fromStdString(c.username);
    f.avatarURL = QString::fromStdString(c.avatar);
    if (const auto& e = flow_->error.get()) f.error = QString::fromStdString(*e);
    f.connect = [this] { flow_->beginConnection(); };
    f.dismiss = [this] { flow_->dismiss(); };
    f.connectedActionTitle =
        env_.onboarding->showing.get() ? QStringLiteral("Continue") : QStringLiteral("Open my workspace");
    card_->setFields(std::move(f));
}

void InstagramConnectCard::showEvent(QShowEvent*) {
    if (appeared_) return;
    appeared_ = true;
    flow_->appeared();
}

void InstagramConnectCard::hideEvent(QHideEvent*) {
    if (!appeared_) return;
    appeared_ = false;
    flow_->disappeared();
}

void InstagramConnectCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kConnectPage);
}

}  // namespace tavik
