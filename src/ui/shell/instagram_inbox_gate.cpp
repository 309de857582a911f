#include "ui/shell/instagram_inbox_gate.h"

#include "core/messaging/inbox_model.h"
#include "core/messaging/instagram_link.h"
#include "core/shell/inbox_startup_clock.h"
#include "core/team/actor.h"
#include "ui/design/display_font.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/symbol_view.h"
#include "ui/design/text_block.h"
#include "ui/messaging/history_import_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavik {
namespace {

constexpr double kGateTextWidth = 430;

// The 88-point tile with the card's symbol in white.
class GateTile : public QWidget {
public:
    GateTile(const QString& symbol, QWidget* parent) : QWidget(parent), symbol_(symbol) { setFixedSize(88, 88); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 28, 28);
        p.fillPath(path, QColor::fromRgbF(0.13f, 0.13f, 0.13f));
        SymbolView::paint(p, symbol_, 32, Qt::white, QRectF(rect()));
    }

private:
    QString symbol_;
};

TextBlock* gateCentred(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* t = new TextBlock(text, font, color, parent);
    t->setAlignment(Qt::AlignHCenter);
    t->setMaximumWidth(int(kGateTextWidth));
    return t;
}

}  // namespace

QColor InstagramGateCard::ink() { return QColor(14, 15, 17); }

QColor InstagramGateCard::mutedInk() {
    QColor c = ink();
    c.setAlphaF(0.62f);
    return c;
}

InstagramGateCard::InstagramGateCard(Kind kind, InstagramLink& link, std::function<bool()> isOwner,
                                     std::function<void()> connect, QWidget* parent)
    : QWidget(parent), kind_(kind), link_(link), isOwner_(std::move(isOwner)), connect_fn_(std::move(connect)) {
    const char* id = kind_ == Kind::inbox ? kInboxId : kAutomationsId;
    setObjectName(QString::fromLatin1(id));
    setAccessibleName(QString::fromLatin1(id));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    refresh();
}

QString InstagramGateCard::title() const {
    const bool loaded = link_.hasLoadedStatus.get();
    if (kind_ == Kind::inbox)
        return loaded ? QStringLiteral("Connect Instagram to open your inbox")
                      : QStringLiteral("Instagram connection unavailable");
    return loaded ? QStringLiteral("Connect Instagram to open Automations")
                  : QStringLiteral("Checking your Instagram connection");
}

QString InstagramGateCard::message() const {
    if (kind_ == Kind::automations)
        return QStringLiteral(
            "Your automations are saved. Connect your workspace’s Instagram account to pick up "
            "where you left off.");
    return link_.hasLoadedStatus.get()
               ? QStringLiteral(
                     "Your conversations are saved. Reconnect your Instagram account to pick up where you "
                     "left off.")
               : QStringLiteral("Your saved conversations will appear once your connection is confirmed.");
}

std::optional<QString> InstagramGateCard::error() const {
    const auto& e = link_.lastError.get();
    if (!e) return std::nullopt;
    return QString::fromStdString(*e);
}

std::optional<QString> InstagramGateCard::askOwnerLine() const {
    if (!askOwner_) return std::nullopt;
    return QString::fromLatin1(kAskOwnerText);
}

void InstagramGateCard::refresh() {
    auto* outer = static_cast<QVBoxLayout*>(layout());
    if (body_) {
        outer->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    connect_ = check_ = nullptr;
    askOwner_ = false;
    const bool loaded = link_.hasLoadedStatus.get();
    const bool owner = isOwner_ ? isOwner_() : Actor::isOwner();

    auto* column = new QWidget;
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(32, 32, 32, 32);
    col->setSpacing(20);
    if (kind_ == Kind::inbox) col->addStretch();
    col->addWidget(
        new GateTile(kind_ == Kind::inbox ? QStringLiteral("bubble.left.and.bubble.right") : QStringLiteral("bolt"),
                     column),
        0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(10);
    auto* titleText = gateCentred(title(), DisplayFont::font(DisplayFont::name(QFont::DemiBold), 26), ink(), column);
    titleText->setObjectName(QStringLiteral("title"));
    texts->addWidget(titleText);
    auto* messageText = gateCentred(message(), DisplayFont::systemFont(14, QFont::Normal), mutedInk(), column);
    messageText->setObjectName(QStringLiteral("message"));
    texts->addWidget(messageText);
    col->addLayout(texts);
    if (const auto e = error()) {
        auto* errorText = gateCentred(*e, DisplayFont::systemFont(12, QFont::Normal), mutedInk(), column);
        errorText->setObjectName(QStringLiteral("error"));
        col->addWidget(errorText);
    }
    if (loaded && owner) {
        OSPillButton::Fields f;
        f.glyph = QStringLiteral("link");
        f.label = QStringLiteral("Connect Instagram");
        f.filled = true;
        f.height = 44;
        f.fontSize = 12.5;
        connect_ = new OSPillButton(
            f,
            [fn = connect_fn_](OSPillButton::Done done) {
                if (fn) fn();
                done();
            },
            column);
        col->addWidget(connect_, 0, Qt::AlignHCenter);
    } else if (loaded) {
        askOwner_ = true;
        auto* line = gateCentred(QString::fromLatin1(kAskOwnerText), DisplayFont::systemFont(13, QFont::Normal),
                                 mutedInk(), column);
        line->setObjectName(QStringLiteral("askOwner"));
        col->addWidget(line);
    }
    if (kind_ == Kind::automations || loaded || error()) {
        OSPillButton::Fields f;
        f.glyph = QStringLiteral("arrow.clockwise");
        f.label = QStringLiteral("Check connection");
        f.filled = false;
        f.height = 38;
        f.fontSize = 12.5;
        check_ = new OSPillButton(
            f,
            [link = &link_, alive = std::weak_ptr<char>(alive_)](OSPillButton::Done done) {
                if (alive.expired()) return done();
                link->refresh([done](const IGConnection&) { done(); });
            },
            column);
        check_->setEnabled(!link_.busy.get());
        col->addWidget(check_, 0, Qt::AlignHCenter);
    }
    // The texts wrap within the column; the column is centred in the card.
    column->setMaximumWidth(int(kGateTextWidth + 64));
    if (kind_ == Kind::inbox) {
        col->addStretch();
        body_ = new QWidget;
        auto* centre = new QHBoxLayout(body_);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addStretch();
        centre->addWidget(column, 100);
        centre->addStretch();
    } else {
        // The automations card scrolls, its content gateCentred.
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setAlignment(Qt::AlignCenter);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(0, 0, 0, 0);
        v->addStretch();
        auto* centre = new QHBoxLayout;
        centre->addStretch();
        centre->addWidget(column, 100);
        centre->addStretch();
        v->addLayout(centre);
        v->addStretch();
        scroll->setWidget(page);
        body_ = scroll;
    }
    outer->addWidget(body_);
}

void InstagramGateCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 24, 24);
    p.fillPath(path, Qt::white);
}

InstagramInboxGate::InstagramInboxGate(Env env, QWidget* parent)
    : QWidget(parent), env_(std::move(env)), link_(env_.link ? *env_.link : InstagramLink::shared()) {
    setObjectName(QStringLiteral("tavik.inbox.gate"));
    if (!env_.startupClock) env_.startupClock = InboxStartupClock::sharedIfInstalled();
    if (!env_.isOwner) env_.isOwner = [] { return Actor::isOwner(); };
    if (!env_.accessIdentity) env_.accessIdentity = [] { return Actor::accessIdentity(); };
    layer_ = new QWidget;
    layer_->setObjectName(QStringLiteral("tavik.inbox.gate.layer"));
    auto* layerLayout = new QVBoxLayout(layer_);
    layerLayout->setContentsMargins(0, 0, 0, 0);
    HistoryImportSurface::Env surface;
    surface.scheduler = env_.scheduler;
    surface.clock = env_.clock;
    surface.load = [link = &link_](InstagramLink::ReplyHandler done) { link->history(false, std::move(done)); };
    surface.resume = [link = &link_](InstagramLink::ReplyHandler done) { link->history(true, std::move(done)); };
    surface_ = new HistoryImportSurface(layer_, std::move(surface), this);
    card_ = new InstagramGateCard(InstagramGateCard::Kind::inbox, link_, env_.isOwner, env_.connect, this);
    card_->hide();

    auto redraw = [this](const auto&) { update_(); };
    watches_.push_back(link_.connection.observe([this](const IGConnection&) {
        connectionChanged();
        update_();
    }));
    watches_.push_back(link_.hasLoadedStatus.observe(redraw));
    watches_.push_back(link_.busy.observe(redraw));
    watches_.push_back(link_.lastError.observe(redraw));
    if (env_.startupClock) {
        watches_.push_back(env_.startupClock->active.observe(redraw));
        watches_.push_back(env_.startupClock->elapsed.observe(redraw));
    }
    update_();
}

InstagramInboxGate::~InstagramInboxGate() { watches_.clear(); }

bool InstagramInboxGate::linked() const { return link_.hasLoadedStatus.get() && link_.connection.get().connected; }

std::optional<std::string> InstagramInboxGate::accountKey() const {
    if (linked()) return link_.connection.get().igId;
    return lastConnectedAccount_;
}

bool InstagramInboxGate::startupPending() const {
    if (linked()) return false;
    if (link_.hasLoadedStatus.get()) return false;
    if (link_.lastError.get()) return false;
    InboxStartupClock* clock = env_.startupClock;
    return clock && clock->active.get() && !clock->elapsed.get().has_value();
}

void InstagramInboxGate::connectionChanged() {
    const IGConnection& c = link_.connection.get();
    if (!c.connected) return;
    if (lastConnectedAccount_ && *lastConnectedAccount_ != c.igId && env_.inbox)
        env_.inbox->setSelectedId(std::nullopt);
    lastConnectedAccount_ = c.igId;
    if (env_.inbox) env_.inbox->reload(false);
}

void InstagramInboxGate::showEvent(QShowEvent*) {
    if (shown_) return;
    shown_ = true;
    // Once, with the status as it stands; then a single status read when none
    // has been loaded yet. The gate neither retries nor repeats it.
    connectionChanged();
    update_();
    if (!link_.hasLoadedStatus.get()) link_.refresh();
}

void InstagramInboxGate::update_() {
    const bool isLinked = linked();
    const bool pending = startupPending();
    const auto key = accountKey();
    const IGConnection& c = link_.connection.get();
    surface_->setKey(env_.accessIdentity() + "|" + (isLinked ? c.igId : std::string()), env_.isOwner() && isLinked);

    // The world layer: built under the account's id (or the start-up key).
    const bool wantWorld = key.has_value() || pending;
    const std::string worldKey = key ? *key : std::string(kStartupPendingKey);
    if (!wantWorld || worldKey != worldKey_) {
        if (world_) {
            world_->hide();
            world_->deleteLater();
            world_ = nullptr;
        }
        worldKey_.clear();
    }
    if (wantWorld && !world_ && env_.buildWorld) {
        world_ = env_.buildWorld(layer_);
        if (world_) {
            layer_->layout()->addWidget(world_);
            world_->show();
            worldKey_ = worldKey;
        }
    }
    if (world_) {
        const bool usable = isLinked;
        // Kept built but invisible behind the card; a placeholder during start-up.
        world_->setVisible(isLinked || pending);
        world_->setEnabled(usable);
        world_->setAttribute(Qt::WA_TransparentForMouseEvents, !usable);
    }
    const bool showCard = !isLinked && !pending;
    if (showCard) card_->refresh();
    card_->setVisible(showCard);
    if (showCard) card_->raise();
}

void InstagramInboxGate::resizeEvent(QResizeEvent*) {
    surface_->setGeometry(rect());
    card_->setGeometry(rect());
}

}  // namespace tavik
