#include "ui/shell/inbox_world.h"

#include "core/messaging/inbox_model.h"
#include "core/platform/preferences.h"
#include "core/shell/lead_pane_services.h"
#include "core/shell/memory_valve.h"
#include "core/shell/scroll_activity.h"
#include "core/util/clock.h"
#include "ui/design/animated_value.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/qt_delay_scheduler.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbol_view.h"
#include "ui/design/text_block.h"
#include "ui/shell/os_context_panel.h"
#include "ui/shell/os_conversation.h"
#include "ui/shell/os_resident_layout.h"

#include <nlohmann/json.hpp>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

const QColor kInk(14, 15, 17);

QString worldText(const std::string& s) { return QString::fromStdString(s); }

MotionCurve detailsSpring() { return OSMotion::reduce() ? MotionCurve::linear(0) : MotionCurve::springOf(0.28, 1); }

}  // namespace

// ---------------------------------------------------------------------------
// Header

InboxWorkspaceHeader::InboxWorkspaceHeader(bool showLeadDetails, std::function<void()> toggleDetails, QWidget* parent)
    : QWidget(parent), shown_(showLeadDetails) {
    setObjectName(QStringLiteral("tavik.inbox.header"));
    title_ =
        new TextBlock(QStringLiteral("Inbox"), DisplayFont::font(DisplayFont::name(QFont::DemiBold), 20), kInk, this);
    title_->setObjectName(QStringLiteral("tavik.inbox.title"));
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title_->setDecodeReveal(true);

    toggle_ = new OSButton(this);
    toggle_->usePress();
    toggle_->setObjectName(QStringLiteral("tavik.inbox.toggleDetails"));
    toggle_->setCursor(Qt::PointingHandCursor);
    QObject::connect(toggle_, &QAbstractButton::clicked, this, [toggleDetails = std::move(toggleDetails)] {
        if (toggleDetails) toggleDetails();
    });
    toggle_->setLabelPainter([this](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule = r.adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = capsule.height() / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(capsule, radius, radius);
        p.setPen(QPen(QColor(0, 0, 0, int(0.08 * 255)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(capsule, radius, radius);
        const QRectF content = r.adjusted(13, 8, -13, -8);
        if (StartupPiece::paintCover(p, toggle_, content, {false, DesignEnvironment::resolve(OS::text(), this), {}}))
            return;
        QColor ink = kInk;
        if (!shown_) ink.setAlphaF(0.62);
        const double glyph = 12;
        SymbolView::paint(p, QStringLiteral("sidebar.right"), glyph, ink,
                          QRectF(content.left(), content.center().y() - glyph / 2, glyph, glyph));
        p.setFont(DisplayFont::systemFont(12, QFont::Medium));
        p.setPen(ink);
        p.drawText(content.adjusted(glyph + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, toggleText());
    });
    setShowLeadDetails(showLeadDetails);
}

QString InboxWorkspaceHeader::toggleText() const {
    return shown_ ? QStringLiteral("Hide lead details") : QStringLiteral("Show lead details");
}

void InboxWorkspaceHeader::setShowLeadDetails(bool shown) {
    shown_ = shown;
    toggle_->setAccessibleName(toggleText());
    const QFontMetricsF m(DisplayFont::systemFont(12, QFont::Medium));
    toggle_->setFixedSize(int(std::ceil(13 + 12 + 6 + m.horizontalAdvance(toggleText()) + 13)),
                          int(std::ceil(8 + m.height() + 8)));
    resizeEvent(nullptr);
    toggle_->update();
}

QSize InboxWorkspaceHeader::sizeHint() const { return {400, int(kHeight)}; }

void InboxWorkspaceHeader::resizeEvent(QResizeEvent*) {
    // A row of height 34, padded 6 at the sides: the title, a spacer, the switch.
    const int h = int(kHeight);
    title_->setGeometry(6, 0, std::max(0, width() - 12 - toggle_->width() - 12), h);
    toggle_->move(width() - 6 - toggle_->width(), (h - toggle_->height()) / 2);
}

// ---------------------------------------------------------------------------
// Cards

// A white card with continuous corners. A clipping card also covers its
// corners over its children with the floor it sits on: the same outline as
// a clip, without drawing the whole card through an offscreen layer. The
// cover is four corner-sized pieces, so repaints elsewhere in the card never
// reach them.
class InboxWorld::Card : public QWidget {
public:
    Card(bool clips, QWidget* parent) : QWidget(parent) {
        if (!clips) return;
        for (int i = 0; i < 4; ++i) {
            auto* corner = new Corner(Qt::Corner(i), this);
            corner->setAttribute(Qt::WA_TransparentForMouseEvents);
            corners_.push_back(corner);
        }
    }
    // Keeps the corner cover above content added later.
    void raiseCorners() {
        for (QWidget* corner : corners_) corner->raise();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    }
    void resizeEvent(QResizeEvent*) override {
        const int r = int(std::ceil(kCardRadius));
        for (QWidget* corner : corners_) {
            const auto at = static_cast<Corner*>(corner)->corner();
            const bool right = at == Qt::TopRightCorner || at == Qt::BottomRightCorner;
            const bool bottom = at == Qt::BottomLeftCorner || at == Qt::BottomRightCorner;
            corner->setGeometry(right ? width() - r : 0, bottom ? height() - r : 0, r, r);
        }
    }

private:
    // The floor outside the card's rounded outline, in one corner.
    class Corner : public QWidget {
    public:
        Corner(Qt::Corner corner, QWidget* parent) : QWidget(parent), corner_(corner) {}
        Qt::Corner corner() const { return corner_; }

    protected:
        void paintEvent(QPaintEvent*) override {
            const QWidget* card = parentWidget();
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-pos());
            QPainterPath outside;
            outside.addRect(QRectF(geometry()));
            QPainterPath outline;
            outline.addRoundedRect(QRectF(card->rect()), kCardRadius, kCardRadius);
            p.setPen(Qt::NoPen);
            p.setBrush(DesignEnvironment::resolve(OS::floor(), this));
            p.drawPath(outside.subtracted(outline));
        }

    private:
        Qt::Corner corner_;
    };
    std::vector<QWidget*> corners_;
};

// ---------------------------------------------------------------------------
// World

InboxWorld::InboxWorld(InboxModel& model, std::shared_ptr<RoomGate> gate, bool active, Env env, QWidget* parent)
    : QWidget(parent), model_(model), gate_(std::move(gate)), active_(active), env_(std::move(env)) {
    setObjectName(QStringLiteral("tavik.world.inbox"));
    DesignEnvironment::setInboxWorkspaceStyle(this, true);
    if (!env_.scheduler) {
        ownScheduler_ = std::make_unique<QtDelayScheduler>();
        env_.scheduler = ownScheduler_.get();
    }
    scheduler_ = env_.scheduler;
    if (!env_.activity) env_.activity = &ScrollActivity::shared();
    if (!env_.clock) env_.clock = &Clock::system();
    if (!env_.valve) env_.valve = &MemoryValve::shared();
    if (!env_.preferences) env_.preferences = &Preferences::standard();
    if (!env_.list.scheduler) env_.list.scheduler = scheduler_;
    // Without the model's notice the panels' gates hear nothing.
    if (!env_.inboxChanges) env_.inboxChanges = &quiet_;

    // A stored value that is not a Bool counts as shown.
    const std::optional<nlohmann::json> stored = env_.preferences->value(kShowLeadDetailsKey);
    showLeadDetails_ = !(stored && stored->is_boolean()) || stored->get<bool>();

    ConversationStack::Env stackEnv{*scheduler_,
                                    *env_.clock,
                                    [this] { return selected(); },
                                    [this] { return model_.selectedRow(); },
                                    [this]() -> const std::vector<ThreadRowRef>& { return model_.rows(); },
                                    [activity = env_.activity] { return activity->isBusy(); }};
    stack_ = std::make_unique<ConversationStack>(std::move(stackEnv));

    header_ = new InboxWorkspaceHeader(
        showLeadDetails_, [this] { toggleDetails(); }, this);
    listCard_ = new Card(false, this);
    listCard_->setObjectName(QStringLiteral("tavik.inbox.listCard"));
    list_ = new ThreadList(model_, gate_->objectWillChange(), env_.list, listCard_);
    conversationCard_ = new Card(true, this);
    conversationCard_->setObjectName(QStringLiteral("tavik.inbox.conversationCard"));
    panelFrame_ = new QWidget(this);
    panelFrame_->setObjectName(QStringLiteral("tavik.inbox.panelColumn"));
    panelCard_ = new Card(true, panelFrame_);
    panelCard_->setObjectName(QStringLiteral("tavik.inbox.panelCard"));
    details_ = new AnimatedValue(showLeadDetails_ ? 1 : 0, this);
    connect(details_, &AnimatedValue::changed, this, [this] { place(); });
    panelFrame_->setVisible(showLeadDetails_);
    panelFrame_->setAttribute(Qt::WA_TransparentForMouseEvents, !showLeadDetails_);

    if (env_.active && env_.activeChanges)
        watches_.push_back(env_.activeChanges->add([this] { setActive(env_.active()); }));
    watches_.push_back(model_.selection.id.observe([this](const auto&) { selectionChanged(); }));
    watches_.push_back(stack_->changed().add([this] { apply(); }));
    // The selected row is read after the model has published.
    watches_.push_back(gate_->objectWillChange().add([this] {
        if (rowsQueued_) return;
        rowsQueued_ = true;
        scheduler_->after(0, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired()) return;
            rowsQueued_ = false;
            refreshSelectedRows();
        });
    }));
    watches_.push_back(env_.valve->generation().observe([this](const auto&) {
        stack_->relieve();
        syncGates();
        apply();
    }));
    apply();
}

InboxWorld::~InboxWorld() { watches_.clear(); }

std::optional<std::string> InboxWorld::selected() const { return model_.selectedId(); }

void InboxWorld::showEvent(QShowEvent*) {
    if (appeared_) return;
    appeared_ = true;
    stack_->keep(selected());
    syncGates();
    apply();
    prepareLeadChat();
}

void InboxWorld::selectionChanged() {
    stack_->keep(selected());
    syncGates();
    apply();
    prepareLeadChat();
}

void InboxWorld::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    syncGates();
    if (!active_) stack_->cancelPrefill();
    apply();
}

void InboxWorld::syncGates() {
    const std::vector<std::string> keys = stack_->stack();
    panelGates_.sync(selected().value_or(""), std::set<std::string>(keys.begin(), keys.end()), active_);
}

void InboxWorld::toggleDetails() {
    showLeadDetails_ = !showLeadDetails_;
    header_->setShowLeadDetails(showLeadDetails_);
    if (showLeadDetails_) panelFrame_->setVisible(true);
    panelFrame_->setAttribute(Qt::WA_TransparentForMouseEvents, !showLeadDetails_);
    details_->set(showLeadDetails_ ? 1 : 0, detailsSpring());
    if (!details_->running()) place();
    env_.preferences->set(kShowLeadDetailsKey, showLeadDetails_);
}

void InboxWorld::prepareLeadChat() {
    // Once per selected lead and signed-in team identity: the lead's team
    // chat is ready by the time the panel's Team tab is opened.
    const std::optional<std::string> key = selected();
    const std::string text = key.value_or("") + "|" + LeadPaneServices::identity();
    if (text == chatKey_) return;
    chatKey_ = text;
    if (key) LeadPaneServices::prepare(LeadPaneServices::leadChannel(*key), {});
}

void InboxWorld::apply() {
    const std::optional<std::string> sel = selected();
    const std::vector<std::string> keys = stack_->stack();
    RoomGate::InboxWillChange* changes = env_.inboxChanges;

    // Unmount what left the stack.
    for (auto it = mounted_.begin(); it != mounted_.end();) {
        if (std::find(keys.begin(), keys.end(), it->first) == keys.end()) {
            delete it->second.conversation;
            delete it->second.panel;
            it = mounted_.erase(it);
        } else {
            ++it;
        }
    }

    // The views shown while nothing is selected.
    if (!sel && !emptyConversationHolder_) {
        emptyConversation_ = new OSConversation(nullptr, model_, {env_.db, env_.clock, env_.activity});
        emptyConversationHolder_ = new OSResidentLayout(emptyConversation_, true, conversationCard_);
        emptyPanel_ =
            new OSContextPanel(nullptr, model_, panelGates_.gate("", *changes, active_), {scheduler_, env_.activity});
        emptyPanelHolder_ = new OSResidentLayout(emptyPanel_, true, panelCard_);
    }
    if (emptyConversationHolder_) {
        emptyConversation_->setConversationActive(active_ && !sel);
        emptyConversationHolder_->setActive(!sel);
        emptyConversationHolder_->setVisible(!sel);
        emptyPanelHolder_->setActive(!sel);
        emptyPanelHolder_->setVisible(!sel);
    }

    for (const std::string& key : keys) {
        const bool isSelected = sel && *sel == key;
        ThreadRowRef row = isSelected ? model_.selectedRow() : stack_->lastRow(key);
        Mounted& m = mounted_[key];
        if (!m.conversation) {
            auto* conversation = new OSConversation(row, model_, {env_.db, env_.clock, env_.activity});
            m.conversation = new OSResidentLayout(conversation, isSelected, conversationCard_);
            m.conversation->setObjectName(worldText("tavik.inbox.conversation." + key));
            auto* panel = new OSContextPanel(row, model_, panelGates_.gate(key, *changes, active_ && isSelected),
                                             {scheduler_, env_.activity});
            m.panel = new OSResidentLayout(panel, isSelected, panelCard_);
            m.panel->setObjectName(worldText("tavik.inbox.panel." + key));
            m.conversation->setGeometry(conversationCard_->rect());
            m.panel->setGeometry(panelCard_->rect());
        }
        auto* conversation = static_cast<OSConversation*>(m.conversation->content());
        auto* panel = static_cast<OSContextPanel*>(m.panel->content());
        if (isSelected) {
            conversation->setThread(row);
            panel->setThread(row);
            stack_->noteShown(row);
        }
        conversation->setConversationActive(active_ && isSelected);
        for (OSResidentLayout* holder : {m.conversation, m.panel}) {
            holder->setActive(isSelected);
            // Parked views stay built but draw nothing and take no input.
            if (holder->isVisibleTo(this) != isSelected) holder->setVisible(isSelected);
            if (isSelected) holder->raise();
        }
    }
    shown_ = sel && mounted_.count(*sel) ? sel : std::nullopt;
    conversationCard_->raiseCorners();
    panelCard_->raiseCorners();
}

void InboxWorld::refreshSelectedRows() {
    const std::optional<std::string> sel = selected();
    if (!sel) return;
    const auto it = mounted_.find(*sel);
    if (it == mounted_.end()) return;
    const ThreadRowRef row = model_.selectedRow();
    static_cast<OSConversation*>(it->second.conversation->content())->setThread(row);
    static_cast<OSContextPanel*>(it->second.panel->content())->setThread(row);
    stack_->noteShown(row);
}

OSConversation* InboxWorld::conversation(const std::string& key) const {
    const auto it = mounted_.find(key);
    return it == mounted_.end() ? nullptr : static_cast<OSConversation*>(it->second.conversation->content());
}

OSContextPanel* InboxWorld::panel(const std::string& key) const {
    const auto it = mounted_.find(key);
    return it == mounted_.end() ? nullptr : static_cast<OSContextPanel*>(it->second.panel->content());
}

std::vector<std::string> InboxWorld::mountedKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, m] : mounted_) keys.push_back(key);
    return keys;
}

std::optional<std::string> InboxWorld::shownKey() const { return shown_; }

QWidget* InboxWorld::listCard() const { return listCard_; }

QWidget* InboxWorld::conversationCard() const { return conversationCard_; }

void InboxWorld::resizeEvent(QResizeEvent*) { place(); }

void InboxWorld::place() {
    const double w = width();
    const double h = height();
    const InboxWorldLayout l = InboxWorldLayout::of(w);
    const double top = InboxWorkspaceHeader::kHeight + kSpacing;
    const double rowH = std::max(0.0, h - top);
    const double panelW = l.panel * std::clamp(details_->value(), 0.0, 1.0);
    const double conversationW = std::max(kConversationMinWidth, w - l.list - 2 * kGutter - panelW);
    header_->setGeometry(0, 0, int(w), int(InboxWorkspaceHeader::kHeight));
    listCard_->setGeometry(0, int(top), int(l.list), int(rowH));
    list_->setGeometry(listCard_->rect());
    conversationCard_->setGeometry(int(l.list + kGutter), int(top), int(std::round(conversationW)), int(rowH));
    panelFrame_->setGeometry(int(l.list + kGutter + std::round(conversationW) + kGutter), int(top),
                             int(std::round(panelW)), int(rowH));
    panelCard_->setGeometry(0, 0, int(l.panel), int(rowH));
    for (QWidget* holder : conversationCard_->findChildren<OSResidentLayout*>(Qt::FindDirectChildrenOnly))
        holder->setGeometry(conversationCard_->rect());
    for (QWidget* holder : panelCard_->findChildren<OSResidentLayout*>(Qt::FindDirectChildrenOnly))
        holder->setGeometry(panelCard_->rect());
    // Hidden details leave the accessibility tree once the column has closed.
    if (!showLeadDetails_ && !details_->running() && details_->value() <= 0) panelFrame_->setVisible(false);
}

}  // namespace tavik
