#include "ui/shell/os_room.h"

#include "core/account/account.h"
#include "core/messaging/instagram_link.h"
#include "core/shell/shell_model.h"
#include "core/team/actor.h"
#include "core/team/team_store.h"
#include "core/util/delay_scheduler.h"
#include "core/util/notification_center.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/placeholder.h"
#include "ui/gateway/mac_ai_usage_notice.h"
#include "ui/messaging/instagram_connect_card.h"
#include "ui/messaging/instagram_reconnect_notice.h"
#include "ui/shell/inbox_startup_reveal.h"
#include "ui/shell/os_resident_layout.h"
#include "ui/shell/room_shell.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tavik {

namespace {

std::map<OSWorld::Value, OSRoom::WorldBuilder>& osRoomBuilders() {
    static std::map<OSWorld::Value, OSRoom::WorldBuilder> table;
    return table;
}

QString osRoomText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The slots' floor: every world but the inbox covers what is under it.
void osRoomPaintFloor(QWidget* w) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, DesignEnvironment::resolve(OS::floor(), w));
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

}  // namespace

void OSRoom::setWorldBuilder(OSWorld world, WorldBuilder builder) {
    osRoomBuilders()[world.value()] = std::move(builder);
}

QWidget* OSRoom::emptyRoom(OSWorld world, QWidget* parent) {
    QString note = osRoomText(world.hint());
    if (!note.isEmpty()) note += QLatin1Char('\n');
    note += QStringLiteral("Not built yet.");
    auto* room = new QWidget(parent);
    auto* column = new QVBoxLayout(room);
    column->addStretch();
    auto* placeholder = new Placeholder(osRoomText(world.glyph()), osRoomText(world.title()), note, room);
    placeholder->setAccessibleDescription(osRoomText(world.rawValue()));
    column->addWidget(placeholder);
    column->addStretch();
    room->setObjectName(QStringLiteral("tavik.world.") + osRoomText(world.rawValue()));
    return room;
}

OSRoom::OSRoom(ShellModel& model, DelayScheduler& scheduler, Options options, QWidget* parent)
    : QWidget(parent), model_(model), options_(std::move(options)), scheduler_(scheduler) {
    setObjectName(QStringLiteral("tavik.native.room"));
    // The backdrop: the workspace's own floor, whatever the system's look.
    osRoomPaintFloor(this);
    if (!options_.holdsInbox && options_.revealClock) {
        options_.holdsInbox = [clock = options_.revealClock] { return clock->holdsInbox(); };
    }
    if (!options_.holdsInbox) options_.holdsInbox = [] { return false; };
    WorldRouting::Options routing;
    routing.holdsInbox = options_.holdsInbox;
    if (InstagramLink* link = options_.instagram)
        routing.instagramConnected = [link] { return link->connection.get().connected; };
    routing_ = std::make_unique<WorldRouting>(model_, scheduler, inbox_.willChange, routing);
    handlers_ = std::make_unique<WorkspaceRootHandlers>(model_, inbox_, options_.services);

    workspace_ = new QWidget;
    workspace_->setObjectName(QStringLiteral("tavik.workspace"));
    workspace_->installEventFilter(this);
    shell_ = new RoomShell(workspace_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (options_.revealClock) {
        reveal_ = new InboxStartupReveal(
            *options_.revealClock, shell_,
            [this](std::function<void()> done) { handlers_->prepareChats(std::move(done)); }, this);
        layout->addWidget(reveal_);
    } else {
        layout->addWidget(shell_);
    }
    if (options_.usageNotice) {
        // Behind the workspace, taking no room: it only raises its alert.
        usageNotice_ = new MacAIUsageNotice(workspace_);
        usageNotice_->lower();
    }

    routing_->onBuilt = [this](OSWorld world) { buildSlot(world); };
    routing_->releaseFocus = [] {
        // A field of the world being left gives up the keyboard.
        QWidget* focus = QApplication::focusWidget();
        if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
            focus->clearFocus();
    };
    shell_->onSelect = [this](const std::string& key) {
        routing_->select(key);
        inbox_.world = routing_->section();
    };
    // The inbox has its own slot from the start.
    buildSlot(OSWorld::inbox);

    watches_.push_back(routing_->changed().add([this] { apply(); }));
    watches_.push_back(handlers_->changed().add([this] { apply(); }));
    watches_.push_back(model_.isFullScreen.observe([this](bool full) { shell_->setFullScreen(full); }));
    if (options_.veilVisible) watches_.push_back(options_.veilVisible->observe([this](bool) { apply(); }));
    auto& center = NotificationCenter::defaultCenter();
    watches_.push_back(center.addObserver(Account::kChangedNotification, [this](const auto&) { refreshAccount(); }));
    watches_.push_back(center.addObserver(TeamStore::kChanged, [this](const auto&) { refreshAccount(); }));
    if (InstagramLink* link = options_.instagram) {
        auto instagram = [this](const auto&) { apply(); };
        watches_.push_back(link->connection.observe(instagram));
        watches_.push_back(link->hasLoadedStatus.observe(instagram));
        watches_.push_back(link->busy.observe(instagram));
    }
    shell_->setFullScreen(model_.isFullScreen.get());
    refreshAccount();
    apply();
}

OSRoom::~OSRoom() {
    // The slots' views may still hold their gates; the routing goes after them.
    // (The reveal, when there is one, holds the shell.)
    if (reveal_)
        delete reveal_;
    else
        delete shell_;
    shell_ = nullptr;
    reveal_ = nullptr;
}

OSResidentLayout* OSRoom::slot(OSWorld world) const {
    auto it = slots_.find(world.value());
    return it == slots_.end() ? nullptr : it->second;
}

void OSRoom::buildSlot(OSWorld world) {
    if (slots_.count(world.value())) return;
    WorldContext context{*this, world, routing_->gate(world)};
    const auto& table = osRoomBuilders();
    auto it = table.find(world.value());
    QWidget* view = (it != table.end() && it->second) ? it->second(context) : nullptr;
    if (!view) view = emptyRoom(world);
    auto* holder = new OSResidentLayout(view, routing_->roomActive(world), workspace_);
    holder->setObjectName(QStringLiteral("tavik.slot.") + osRoomText(world.rawValue()));
    if (world != OSWorld::inbox) osRoomPaintFloor(holder);
    holder->setGeometry(workspace_->rect());
    slots_[world.value()] = holder;
    // Nothing is committed before the workspace first appears.
    if (started_) {
        apply();
        routing_->slotAppeared(world);
    }
}

void OSRoom::showEvent(QShowEvent*) {
    if (started_) return;
    started_ = true;
    routing_->appear();
    handlers_->started(Actor::accessIdentity(), Actor::role());
    promptConnect();
    apply();
}

void OSRoom::promptConnect() {
    // The owner's offer to connect: once per appearance, after a status read,
    // and again after a short pause so the workspace shows first.
    InstagramLink* link = options_.instagram;
    if (!link || !Actor::isOwner()) return;
    link->refresh([this, alive = std::weak_ptr<char>(alive_)](const IGConnection&) {
        if (alive.expired() || !handlers_->connectPromptWanted()) return;
        scheduler_.after(0.65, [this, alive] {
            if (!alive.expired() && handlers_->connectPromptWanted()) handlers_->setAskingConnect(true);
        });
    });
}

void OSRoom::applyInstagram() {
    InstagramLink* link = options_.instagram;
    if (!link) return;
    // The connect card over the whole workspace while it is asked for.
    const bool asking = handlers_->askingConnect();
    if (asking && !connectCard_) {
        connectCard_ = new InstagramConnectCard([this] { handlers_->setAskingConnect(false); },
                                                InstagramConnectCard::Env{link, nullptr, nullptr, nullptr}, this);
        connectCard_->setGeometry(rect());
        connectCard_->show();
    } else if (!asking && connectCard_) {
        connectCard_->hide();
        connectCard_->deleteLater();
        connectCard_ = nullptr;
    }
    if (connectCard_) connectCard_->raise();
    // The reconnect notice over the workspace's top: a loaded status of a
    // service that has Instagram set up, not ready for the inbox.
    const IGConnection& c = link->connection.get();
    const bool notice = link->hasLoadedStatus.get() && c.configured && !link->ready();
    if (notice && !reconnectNotice_) {
        reconnectNotice_ = new InstagramReconnectNotice(Actor::isOwner(), link->busy.get(),
                                                        [this] { handlers_->setAskingConnect(true); });
        // Above the workspace, inset from the window's edges.
        auto* inset = new QWidget(this);
        inset->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto* row = new QVBoxLayout(inset);
        row->setContentsMargins(12, 12, 12, 4);
        row->addWidget(reconnectNotice_);
        auto* column = static_cast<QVBoxLayout*>(layout());
        column->insertWidget(0, inset, 0);
        column->setStretch(1, 1);
    } else if (!notice && reconnectNotice_) {
        QWidget* inset = reconnectNotice_->parentWidget();
        layout()->removeWidget(inset);
        inset->deleteLater();
        reconnectNotice_ = nullptr;
    }
    if (reconnectNotice_) reconnectNotice_->setBusy(link->busy.get());
}

void OSRoom::resizeEvent(QResizeEvent*) {
    if (connectCard_) connectCard_->setGeometry(rect());
    for (auto& [value, holder] : slots_) holder->setGeometry(workspace_->rect());
}

bool OSRoom::eventFilter(QObject* watched, QEvent* event) {
    // The workspace is sized by the shell's layout after the room itself:
    // the slots follow the workspace, not the room.
    if (watched == workspace_ && event->type() == QEvent::Resize)
        for (auto& [value, holder] : slots_) holder->setGeometry(workspace_->rect());
    return QWidget::eventFilter(watched, event);
}

void OSRoom::refreshAccount() { shell_->setAccount(options_.account ? options_.account() : std::nullopt); }

void OSRoom::applyRail() {
    shell_->setSections(routing_->rows(), {routing_->row(OSWorld::ask)});
    shell_->setSelection(routing_->selection());
    shell_->setSettingsSelected(model_.settingsOpen.get() && !routing_->holdsInbox());
}

void OSRoom::apply() {
    if (!shell_) return;
    applyRail();
    const bool veiled = options_.veilVisible && options_.veilVisible->get();
    DesignEnvironment::setLaunchReady(workspace_, routing_->launchReady(veiled));
    // Lowest first, so raising in this order leaves the highest on top.
    std::vector<std::pair<int, OSResidentLayout*>> order;
    const OSWorld section = routing_->section();
    for (auto& [value, holder] : slots_) {
        const OSWorld world(value);
        const bool onTop = world == OSWorld::inbox ? routing_->inboxOnTop() : world == section;
        const bool drawn = routing_->showing(world) && (started_ || world == section);
        holder->setActive(routing_->roomActive(world));
        holder->setAttribute(Qt::WA_TransparentForMouseEvents, !onTop);
        DesignEnvironment::setRoomReleased(holder, routing_->roomReleased(world));
        if (holder->isVisibleTo(workspace_) != drawn) holder->setVisible(drawn);
        order.emplace_back(routing_->zIndex(world), holder);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Restacking repaints: only when the order changed.
    std::vector<QWidget*> stacking;
    for (auto& [z, holder] : order) stacking.push_back(holder);
    if (stacking != stacking_) {
        for (QWidget* holder : stacking) holder->raise();
        if (usageNotice_) usageNotice_->lower();
        stacking_ = std::move(stacking);
    }
    routing_->syncGates();
    applyInstagram();
}

}  // namespace tavik
