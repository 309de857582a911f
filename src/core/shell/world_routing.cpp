#include "core/shell/world_routing.h"

#include "core/shell/shell_model.h"
#include "core/util/delay_scheduler.h"

#include <algorithm>

namespace tavik {

WorldRouting::WorldRouting(ShellModel& shell, DelayScheduler& scheduler, RoomGate::InboxWillChange& inbox,
                           Options options)
    : shell_(shell), scheduler_(scheduler), inbox_(inbox), options_(std::move(options)) {
    if (!options_.holdsInbox) options_.holdsInbox = [] { return false; };
    if (!options_.instagramConnected) options_.instagramConnected = [] { return false; };
    lastSection_ = section();
    sectionWatch_ = shell_.osSection.observe([this](const std::string&) {
        if (section() != lastSection_) sectionChanged();
        changed_.notify();
    });
    settingsWatch_ = shell_.settingsOpen.observe([this](bool) {
        syncGates();
        changed_.notify();
    });
}

bool WorldRouting::transient(OSWorld world) { return world != OSWorld::inbox && world != OSWorld::analytics; }

OSWorld WorldRouting::section() const { return OSWorld::fromRawValue(shell_.osSection.get()).value_or(OSWorld::inbox); }

std::string WorldRouting::selection() const {
    if (options_.holdsInbox()) return "inbox";
    if (shell_.settingsOpen.get()) return "settings";
    return shell_.osSection.get();
}

void WorldRouting::select(const std::string& key) {
    shell_.setSettingsOpen(false);
    shell_.osSection.set(key);
}

bool WorldRouting::isBuilt(OSWorld world) const {
    if (world == OSWorld::analytics) return analyticsBuilt_;
    return std::find(built_.begin(), built_.end(), world) != built_.end();
}

void WorldRouting::build(OSWorld world) {
    if (world == OSWorld::analytics) {
        if (analyticsBuilt_) return;
        analyticsBuilt_ = true;
    } else {
        if (!transient(world) || isBuilt(world)) return;
        built_.push_back(world);
    }
    if (onBuilt) onBuilt(world);
}

void WorldRouting::appear() {
    if (appeared_) return;
    appeared_ = true;
    const OSWorld now = section();
    lastSection_ = now;
    build(now);
    release(now);
    changed_.notify();
}

void WorldRouting::slotAppeared(OSWorld world) { release(world); }

void WorldRouting::sectionChanged() {
    const OSWorld old = lastSection_;
    const OSWorld next = section();
    lastSection_ = next;
    syncGates();
    const bool seen = shown_ == next || isBuilt(next);
    const bool analyticsWasBuilt = analyticsBuilt_;
    std::weak_ptr<char> alive = alive_;
    scheduler_.after(0, [this, alive] {
        if (!alive.expired() && releaseFocus) releaseFocus();
    });
    if (shown_ == old) departing_ = old;
    // A world seen before is committed at once; a new one when its slot shows.
    const bool releaseNow = next == OSWorld::inbox || (next == OSWorld::analytics && analyticsWasBuilt) || seen;
    if (transient(next)) build(next);
    if (releaseNow) release(next);
    if (next == OSWorld::analytics) build(next);
    syncGates();
}

void WorldRouting::release(OSWorld world) {
    std::weak_ptr<char> alive = alive_;
    scheduler_.after(0, [this, alive, world] {
        if (alive.expired() || section() != world) return;  // the person moved on
        if (shown_ != world) shown_ = world;
        if (departing_) park(departing_);
        syncGates();
        changed_.notify();
    });
}

void WorldRouting::park(std::optional<OSWorld> world) {
    std::weak_ptr<char> alive = alive_;
    scheduler_.after(kParkDelay, [this, alive, world] {
        if (alive.expired() || departing_ != world) return;
        departing_.reset();
        syncGates();
        changed_.notify();
    });
}

bool WorldRouting::showing(OSWorld world) const {
    if (options_.holdsInbox()) return world == OSWorld::inbox;
    if (!shown_) return true;
    const OSWorld current = section();
    if (world == current) return shown_ == world;
    if (departing_ == world) return shown_ != current;
    return false;
}

bool WorldRouting::roomActive(OSWorld world) const {
    if (shell_.settingsOpen.get()) return false;
    return showing(world) || world == section();
}

std::vector<OSWorld> WorldRouting::transientRooms() const {
    std::vector<OSWorld> rooms;
    auto listed = [&rooms](OSWorld w) { return std::find(rooms.begin(), rooms.end(), w) != rooms.end(); };
    for (OSWorld w : built_)
        if (transient(w) && !listed(w)) rooms.push_back(w);
    const OSWorld current = section();
    if (departing_ && transient(*departing_) && *departing_ != current && !listed(*departing_))
        rooms.push_back(*departing_);
    if (transient(current) && !listed(current)) rooms.push_back(current);
    return rooms;
}

bool WorldRouting::inboxOnTop() const { return options_.holdsInbox() || section() == OSWorld::inbox; }

bool WorldRouting::roomReleased(OSWorld world) const {
    if (world == OSWorld::inbox && options_.holdsInbox()) return true;
    return !shown_ || shown_ == world;
}

bool WorldRouting::launchReady(bool veilVisible) const { return !veilVisible || section() == OSWorld::inbox; }

int WorldRouting::zIndex(OSWorld world) const {
    if (world == OSWorld::inbox) return 0;
    if (world == OSWorld::analytics) return 1;
    return world == section() ? 3 : 2;
}

std::shared_ptr<RoomGate> WorldRouting::gate(OSWorld world) { return gates_.gate(world, inbox_, roomActive(world)); }

void WorldRouting::syncGates() {
    gates_.sync([this](OSWorld w) { return roomActive(w); });
}

void WorldRouting::setInboxCount(std::optional<int> count) {
    if (inboxCount_ == count) return;
    inboxCount_ = count;
    changed_.notify();
}

void WorldRouting::setMentions(int mentions) {
    if (mentions_ == mentions) return;
    mentions_ = mentions;
    changed_.notify();
}

std::optional<int> WorldRouting::count(OSWorld world) const {
    if (world == OSWorld::inbox) return options_.instagramConnected() ? inboxCount_ : std::nullopt;
    if (world == OSWorld::team && mentions_ >= 1) return mentions_;
    return std::nullopt;
}

RoomSection WorldRouting::row(OSWorld world) const {
    RoomSection entry;
    entry.id = std::string(world.rawValue());
    entry.title = std::string(world.title());
    entry.glyph = std::string(world.glyph());
    entry.count = count(world);
    return entry;
}

std::vector<RoomSection> WorldRouting::rows() const {
    std::vector<RoomSection> list;
    for (OSWorld w : shell_.offeredWorlds()) list.push_back(row(w));
    return list;
}

}  // namespace tavik
