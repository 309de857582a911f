#include "ui/shell/os_context_panel.h"

#include "core/messaging/inbox_model.h"
#include "core/messaging/lead_services.h"
#include "core/messaging/messaging_window.h"
#include "core/shell/lead_pane_services.h"
#include "core/shell/panel_lines.h"
#include "core/shell/panel_tabs.h"
#include "core/shell/room_gate.h"
#include "core/shell/scroll_activity.h"
#include "core/team/actor.h"
#include "ui/design/charcoal_palette.h"
#include "ui/design/charcoal_surface.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/motion_effects.h"
#include "ui/design/placeholder.h"
#include "ui/design/qt_delay_scheduler.h"
#include "ui/design/verified_badge.h"
#include "ui/leads/tag_picker.h"
#include "ui/leads/tag_strip.h"
#include "ui/messaging/avatar.h"
#include "ui/messaging/stage_pill.h"
#include "ui/shell/lead_pane_views.h"
#include "ui/shell/os_tabs.h"
#include "ui/shell/panel_lines.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tavik {

namespace {

constexpr double kCorner = 16;

QString panelQString(const std::string& s) { return QString::fromStdString(s); }

// A rounded rectangle with continuous corners of `radius` only at the top
// (or only at the bottom).
QPainterPath halfRounded(const QRectF& r, double radius, bool top) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    QPainterPath square;
    square.addRect(top ? r.adjusted(0, r.height() / 2, 0, 0) : r.adjusted(0, 0, 0, -r.height() / 2));
    return path.united(square).simplified();
}

// The charcoal block behind the head, the tab strip and the lip.
class HeaderBlock : public QWidget {
public:
    explicit HeaderBlock(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        DesignEnvironment::setAppearance(this, Appearance::darkAqua);
        DesignEnvironment::setOnCharcoal(this, true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The outline is made once per size: its union and simplification
        // cost more than the fill.
        if (outlineSize_ != size()) {
            outline_ = halfRounded(QRectF(rect()), kCorner, true);
            outlineSize_ = size();
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(outline_);
        CharcoalSurface::paint(p, QRectF(rect()), true);
    }

private:
    QPainterPath outline_;
    QSize outlineSize_;
};

// The avatar on its faint white disc.
class AvatarDisc : public QWidget {
public:
    AvatarDisc(Avatar* avatar, QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QGridLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        avatar->setParent(this);
        layout->addWidget(avatar, 0, 0, Qt::AlignCenter);
        setMinimumSize(kSize, kSize);
    }
    static constexpr int kSize = 46;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(CharcoalPalette::white12());
        const QPointF c = QRectF(rect()).center();
        p.drawEllipse(c, kSize / 2.0, kSize / 2.0);
    }
};

// The tab host's clip: square top, rounded bottom.
class TabHost : public QWidget {
public:
    explicit TabHost(QWidget* parent) : QWidget(parent) {}
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent*) override {
        setMask(QRegion(halfRounded(QRectF(rect()), kCorner, false).toFillPolygon().toPolygon()));
        if (onResize) onResize();
    }
};

}  // namespace

// One tab's place in the host: a white page holding the body built for its
// key. Hidden slots stay alive at opacity 0 and let clicks through.
class TabSlot : public QWidget {
public:
    TabSlot(PanelTab tab, QWidget* parent) : QWidget(parent), tab_(tab), fade_(new QGraphicsOpacityEffect(this)) {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        layout_ = new QGridLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        fade_->setOpacity(0);
        setGraphicsEffect(fade_);
    }
    PanelTab tab() const { return tab_; }
    const std::string& key() const { return key_; }
    QWidget* body() const { return body_; }
    void setBody(const std::string& key, QWidget* body) {
        delete body_;
        key_ = key;
        body_ = body;
        body->setParent(this);
        layout_->addWidget(body, 0, 0, Qt::AlignTop);
        layout_->setRowStretch(0, 1);
        body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        body->show();
    }
    void setShown(bool shown) {
        shown_ = shown;
        fade_->setEnabled(!shown);
        setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    }
    bool shown() const { return shown_; }

private:
    PanelTab tab_;
    std::string key_;
    QPointer<QWidget> body_;
    QGridLayout* layout_;
    QGraphicsOpacityEffect* fade_;
    bool shown_ = false;
};

OSContextPanel::OSContextPanel(ThreadRowRef thread, InboxModel& model, std::shared_ptr<RoomGate> gate, Env env,
                               QWidget* parent)
    : QWidget(parent), thread_(std::move(thread)), model_(model), gate_(std::move(gate)), env_(env) {
    if (!env_.scheduler) {
        ownScheduler_ = std::make_unique<QtDelayScheduler>();
        env_.scheduler = ownScheduler_.get();
    }
    if (!env_.activity) env_.activity = &ScrollActivity::shared();
    tabs_ = std::make_unique<PanelTabs>(
        PanelTabs::Env{*env_.scheduler, *env_.activity, [this] { return model_.panelTab.get(); },
                       [this]() -> std::optional<std::string> {
                           if (!thread_) return std::nullopt;
                           return thread_->id;
                       },
                       [this](const std::string& lead) { return model_.panelRevision(lead); }});
    tabs_->onChange([this] { redraw(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    empty_ = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    placeholder_ = new Placeholder(QStringLiteral("person.crop.square"), QStringLiteral("Nobody selected"),
                                   QStringLiteral("Pick a lead to see their whole story."), empty_);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(placeholder_);
    emptyColumn->addStretch(1);
    column->addWidget(empty_, 1);

    header_ = new HeaderBlock(this);
    auto* headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    head_ = new HeadArrival(header_);
    headerColumn->addWidget(head_);
    strip_ = new OSTabs(header_);
    strip_->setOnPick([this](PanelTab tab) { pickTab(tab); });
    Arrive::attach(strip_, 1, 14, false);
    headerColumn->addWidget(strip_);
    headerColumn->addWidget(new CharcoalLip(Qt::white, 20, header_));
    column->addWidget(header_);

    auto* host = new TabHost(this);
    host->onResize = [this] {
        for (auto& [tab, slot] : slots_) slot->setGeometry(host_->rect());
    };
    host_ = host;
    column->addWidget(host_, 1);

    // Gate notices come before the change: draw after it, once per burst.
    gateWatch_ = gate_->objectWillChange().add([this] { redrawLater(); });
    redraw();
}

OSContextPanel::~OSContextPanel() {
    gateWatch_.cancel();
    tabs_->onChange({});
}

void OSContextPanel::setThread(ThreadRowRef thread) {
    if (thread == thread_ || (thread && thread_ && *thread == *thread_)) return;
    thread_ = std::move(thread);
    redraw();
}

QWidget* OSContextPanel::tabChild(PanelTab tab) const {
    const auto it = slots_.find(tab);
    return it == slots_.end() ? nullptr : it->second;
}

QWidget* OSContextPanel::tabBody(PanelTab tab) const {
    const auto it = slots_.find(tab);
    return it == slots_.end() ? nullptr : it->second->body();
}

QString OSContextPanel::shownName() const { return thread_ ? panelQString(thread_->shownName()) : QString(); }

std::int64_t OSContextPanel::teamUnread() const {
    return thread_ ? LeadPaneServices::unreadIn(Actor::me(), LeadPaneServices::leadChannel(thread_->id)) : 0;
}

void OSContextPanel::redrawLater() {
    if (redrawQueued_) return;
    redrawQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            redrawQueued_ = false;
            redraw();
        },
        Qt::QueuedConnection);
}

bool OSContextPanel::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    // The room above parked or released the panel: the tab bodies follow.
    if (e->type() == DesignEnvironment::changedEvent() && thread_ && hostAppeared_) syncHost();
    return handled;
}

void OSContextPanel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    redraw();
}

void OSContextPanel::redraw() {
    // Tab state changes that a redraw sets off are drawn in the same pass.
    if (redrawing_) {
        redrawAgain_ = true;
        return;
    }
    redrawing_ = true;
    do {
        redrawAgain_ = false;
        redrawOnce();
    } while (redrawAgain_);
    redrawing_ = false;
    ++redraws_;
}

void OSContextPanel::redrawOnce() {
    empty_->setVisible(!thread_);
    header_->setVisible(bool(thread_));
    host_->setVisible(bool(thread_));
    if (!thread_) return;

    // The events of the tab host, in the order they can happen.
    const PanelTab tab = tabs_->tab();
    if (!hostAppeared_ && isVisible()) {
        hostAppeared_ = true;
        lastLead_ = thread_->id;
        lastTab_ = tab;
        tabs_->appeared();
    }
    if (hostAppeared_) {
        if (lastTab_ && *lastTab_ != tab) {
            const PanelTab from = *lastTab_;
            lastTab_ = tab;
            tabs_->tabChanged(from, tab);
        }
        lastTab_ = tab;
        if (lastLead_ != thread_->id) {
            lastLead_ = thread_->id;
            tabs_->leadChanged(thread_->id);
        }
    }

    if (!headRow_ || !(*headRow_ == *thread_)) buildHead();
    refreshHead();
    strip_->setActive(tab);
    strip_->setUnread({{PanelTab::notes, teamUnread()}});
    if (hostAppeared_) syncHost();
}

void OSContextPanel::buildHead() {
    const ThreadRowModel& row = *thread_;
    headRow_ = row;
    // The arrival moves the inner block; the head's own arrival moves the outer.
    auto* outer = new QWidget();
    outer->setAttribute(Qt::WA_TranslucentBackground);
    auto* outerLayout = new QGridLayout(outer);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(outer);
    content->setAttribute(Qt::WA_TranslucentBackground);
    outerLayout->addWidget(content, 0, 0);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 20, 18, 12);
    column->setSpacing(10);

    auto* top = new QHBoxLayout();
    top->setSpacing(14);
    std::optional<MessagingWindow> window;
    if (row.windowExpiresAt) window = MessagingWindow{*row.windowExpiresAt};
    auto* avatar = new Avatar(panelQString(row.avatarSeed), window, row.avatarPath, 46);
    top->addWidget(new AvatarDisc(avatar, content), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(6);
    QFont nameFont = DisplayFont::font(DisplayFont::name(QFont::Bold), 20);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    auto* name = new PanelLineText(panelQString(row.shownName()), nameFont, PanelInk::nearWhite(),
                                   {false, PanelInk::nearWhite(), std::nullopt}, content);
    name->setObjectName(QStringLiteral("leadName"));
    nameRow->addWidget(name, 0);
    if (row.verified) nameRow->addWidget(new VerifiedBadge(15, content), 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    texts->addLayout(nameRow);

    addHandle_ = nullptr;
    if (!row.handle.empty()) {
        auto* handle =
            new PanelLineText(panelQString(shownHandle(row.handle)), DisplayFont::systemFont(13, QFont::Normal),
                              PanelInk::grey(), {false, PanelInk::grey(), std::nullopt}, content);
        handle->setObjectName(QStringLiteral("leadHandle"));
        texts->addWidget(handle);
    } else if (row.unnamed()) {
        addHandle_ = new AddHandleLine(row.id, content);
        texts->addWidget(addHandle_);
    }
    windowLine_ = nullptr;
    if (row.windowExpiresAt) {
        windowLine_ = new PanelWindowLine(*row.windowExpiresAt, content);
        texts->addWidget(windowLine_);
    }
    top->addLayout(texts, 1);
    column->addLayout(top);

    const std::string person = row.id;
    auto* pill = new StagePillOS(row.stage, panelQString(row.stageLabel), false,
                                 [this](const std::string& stage) { pickStage(stage); });
    tagStrip_ = new TagStrip(person, int(model_.panelRevision(person)), pill, content);
    column->addWidget(tagStrip_);

    Arrive::attach(content, 0, 14, false);
    head_->present(person, outer);
}

void OSContextPanel::refreshHead() {
    // Read anew at every drawing: the right to reply and the lead's revision.
    const bool mayReply = LeadServices::mayReply(thread_->id);
    if (addHandle_) addHandle_->setEnabled(mayReply);
    if (tagStrip_) {
        tagStrip_->setEnabled(mayReply);
        tagStrip_->setRevision(int(model_.panelRevision(thread_->id)));
    }
}

void OSContextPanel::syncHost() {
    const std::optional<bool> released = DesignEnvironment::roomReleased(this);
    const auto children = tabs_->children(released);
    std::vector<PanelTab> fresh;
    for (const PanelTabs::Child& c : children) {
        TabSlot*& slot = slots_[c.tab];
        if (!slot) {
            slot = new TabSlot(c.tab, host_);
            slot->setGeometry(host_->rect());
            fresh.push_back(c.tab);
        }
        if (slot->key() != c.key) {
            QWidget* body = LeadPaneViews::makeTab(c.tab, *thread_, c.revision, nullptr);
            if (c.tab == PanelTab::notes) {
                const std::string person = thread_->id;
                body = new WhenShown(body, person + "|" + std::to_string(c.revision), [person] {
                    // Only a lead room with something unread is marked read.
                    const std::string channel = LeadPaneServices::leadChannel(person);
                    const std::string me = Actor::me();
                    if (LeadPaneServices::unreadIn(me, channel) > 0) LeadPaneServices::markChannelRead(channel, me);
                });
            }
            slot->setBody(c.key, body);
        }
        DesignEnvironment::setRoomReleased(slot, c.released);
        slot->setShown(c.visible);
    }
    // A selected tab left before it was built goes again.
    for (auto it = slots_.begin(); it != slots_.end();) {
        const bool kept = std::any_of(children.begin(), children.end(),
                                      [&](const PanelTabs::Child& c) { return c.tab == it->first; });
        if (kept) {
            ++it;
            continue;
        }
        it->second->deleteLater();
        it = slots_.erase(it);
    }
    for (const PanelTabs::Child& c : children)
        if (c.stacking == 2) slots_[c.tab]->raise();
    for (PanelTab t : fresh) {
        slots_[t]->show();
        tabs_->releaseTab(t);  // on screen now: shown on a later turn if still selected
    }
}

void OSContextPanel::pickTab(PanelTab tab) {
    model_.panelTab = std::string(panelTabTitle(tab));
    redraw();
}

void OSContextPanel::pickStage(const std::string& stage) {
    if (!thread_) return;
    // A refused move changes nothing there; the inbox reloads either way.
    LeadServices::setStage(thread_->id, stage, LeadActor::human, "Changed by hand");
    model_.reload(false);
}

}  // namespace tavik
