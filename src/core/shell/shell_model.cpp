#include "core/shell/shell_model.h"

#include "core/health/notice_engine.h"
#include "core/health/product_telemetry.h"
#include "core/health/trail.h"
#include "core/store/usage_counters.h"
#include "core/util/uuid.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tavik {

namespace {

constexpr std::array<std::string_view, 6> kShellWorldNames = {"settings", "mythos", "beliefs", "admin", "ask", "os"};

struct SectionScreen {
    std::string_view section;
    std::string_view screen;
};

constexpr std::array<SectionScreen, 10> kSectionScreens = {{
    {"inbox", "Inbox"},
    {"team", "Team"},
    {"pipeline", "Pipeline"},
    {"analytics", "Analytics"},
    {"automations", "Automations"},
    {"calendar", "Calendar"},
    {"payments", "Revenue"},
    {"links", "Links"},
    {"settings", "Settings"},
    {"ask", "Tavik"},
}};

std::string screenNameOfSection(const std::string& section) {
    for (const auto& entry : kSectionScreens) {
        if (entry.section == section) return std::string(entry.screen);
    }
    return section;
}

}  // namespace

bool ShellModel::roomWarmupActive = false;

std::string_view ShellModel::worldName(World world) { return kShellWorldNames[static_cast<std::size_t>(world)]; }

ShellModel::ShellModel(std::string launchSection)
    : osSection(std::move(launchSection)), adminOpenRequest(uuidV4(UuidCase::upper)) {
    reportScreen = [](const std::string& screen) { ProductTelemetry::screen(screen); };
    visits_.push_back(osSection.get());
    visitWatch_ = osSection.observe([this](const std::string& section) { visits_.push_back(section); });

    osSection.setChangeObserver([this](const std::string& previous) { navigated(previous); });
    brainStatus.setChangeObserver([this](const std::optional<std::string>& previous) {
        if (previous.has_value() != brainStatus.get().has_value() && onAnchorLampChanged) onAnchorLampChanged();
    });

    settingsOpen.setChangeObserver([this](const bool& previous) {
        const bool open = settingsOpen.get();
        if (open) raiseWorld(World::settings);
        if (open == previous) return;
        if (onSettingsOpenChanged) onSettingsOpenChanged(open);
        notifyWorldCover();
        notifyMascot();
    });
    mythosInterviewOpen.setChangeObserver([this](const bool&) {
        if (mythosInterviewOpen.get()) raiseWorld(World::mythos);
        notifyWorldCover();
    });
    beliefsOpen.setChangeObserver([this](const bool&) {
        if (beliefsOpen.get()) raiseWorld(World::beliefs);
        notifyWorldCover();
    });
    adminOpen.setChangeObserver([this](const bool& previous) {
        const bool open = adminOpen.get();
        if (open == previous) return;
        if (open) raiseWorld(World::admin);
        notifyWorldCover();
    });
    askOpen.setChangeObserver([this](const bool& previous) {
        const bool open = askOpen.get();
        if (open) raiseWorld(World::ask);
        if (open == previous) return;
        // The warm-up opens the Ask world behind the veil; only the person's
        // own visits count.
        if (!roomWarmupActive) {
            UsageCounters::shared().bump("opened.askworld");
            Trail::shared().mark(open ? "entered the ask world" : "left the ask world");
        }
        notifyWorldCover();
        notifyMascot();
        if (onChatAudienceHidden) onChatAudienceHidden(!open);
    });
    paletteOpen.setChangeObserver([this](const bool& previous) {
        const bool open = paletteOpen.get();
        if (open == previous) return;
        if (onPaletteOpenChanged) onPaletteOpenChanged(open);
        notifyWorldCover();
    });
}

std::string ShellModel::launchSectionFrom(const std::vector<std::string>& arguments) {
    auto flag = std::find(arguments.begin(), arguments.end(), "-tavik.section");
    if (flag == arguments.end() || flag + 1 == arguments.end()) return "inbox";
    return *(flag + 1);
}

void ShellModel::navigated(const std::string& previous) {
    const std::string key = osSection.get();
    if (key != "ask" && key != "settings") {
        const std::vector<OSWorld> offered = offeredWorlds();
        const std::string fallback = offered.empty() ? "inbox" : std::string(offered.front().rawValue());
        const auto world = OSWorld::fromRawValue(key);
        const bool allowed =
            world && (std::find(offered.begin(), offered.end(), *world) != offered.end() || key == fallback);
        if (!allowed) {
            // Runs this rule again for the replacement, which is allowed.
            osSection.set(fallback);
            return;
        }
    }
    if (key == previous) return;
    if (reportScreen) reportScreen(screenNameOfSection(key));
}

bool ShellModel::inspectorVisible() const {
    if (!inspectorEnabled.get()) return false;
    return selection.get().has_value() || multiSelectCount.get() > 1;
}

std::string ShellModel::selectionKey() const {
    if (selection.get()) return selection.get()->id;
    if (multiSelectCount.get() < 2) return "none";
    return "multi:" + std::to_string(multiSelectCount.get());
}

bool ShellModel::actionBarVisible() const { return selectionCount.get() > 1 || selectedEdgeId.get().has_value(); }

std::string ShellModel::actionBarKey() const {
    if (selectedEdgeId.get()) return "edge:" + *selectedEdgeId.get();
    if (selectionCount.get() < 1) return "none";
    return "sel:" + std::to_string(selectionCount.get());
}

void ShellModel::setPanelOpen(Observed<bool>& mounted, Observed<bool>& open, bool wanted) {
    if (!wanted) {
        open.set(false);
        return;
    }
    if (open.get()) return;
    mounted.set(true);
    // Shown on the next turn, whatever happened in between: a requested open
    // follows an earlier close.
    MainThread::post(guard_, [&open] { open.set(true); });
}

void ShellModel::setSettingsOpen(bool open) { setPanelOpen(settingsMounted, settingsOpen, open); }

void ShellModel::setMythosInterviewOpen(bool open) { setPanelOpen(mythosInterviewMounted, mythosInterviewOpen, open); }

void ShellModel::setBeliefsOpen(bool open) { setPanelOpen(beliefsMounted, beliefsOpen, open); }

void ShellModel::setAdminOpen(bool open) {
    // The request id alone asks the admin panel to open.
    adminOpenRequest.set(uuidV4(UuidCase::upper));
    if (!open) adminOpen.set(false);
}

void ShellModel::setOSOpen(bool open) {
    if (open) raiseWorld(World::os);
}

void ShellModel::setAskOpen(bool open, std::string_view /*file*/, int /*line*/) {
    if (!open) return;
    osSection.set("ask");
    setOSOpen(true);
}

void ShellModel::raiseWorld(World world) {
    if (raising) return;
    raising = true;
    struct RaiseEnd {
        bool& flag;
        ~RaiseEnd() { flag = false; }
    } raiseEnd{raising};
    NoticeEngine::shared().teach(std::string(worldName(world)));
    if (world != World::settings) settingsOpen.set(false);
    if (world != World::mythos) mythosInterviewOpen.set(false);
    if (world != World::beliefs) beliefsOpen.set(false);
    if (world != World::admin) adminOpen.set(false);
    if (world != World::ask) askOpen.set(false);
}

bool ShellModel::worldOwnsWindow() const {
    return mythosInterviewOpen.get() || beliefsOpen.get() || adminOpen.get() || askOpen.get();
}

void ShellModel::notifyWorldCover() {
    const bool covering = worldOwnsWindow();
    if (covering == lastWorldCover.get()) return;
    lastWorldCover.set(covering);
    if (onWorldCoverChanged) onWorldCoverChanged(covering);
}

void ShellModel::notifyMascot() {
    const bool hidden = mascotHidden();
    if (hidden == lastMascotHidden.get()) return;
    lastMascotHidden.set(hidden);
    if (onMascotHiddenChanged) onMascotHiddenChanged(hidden);
}

void ShellModel::claim(const std::string& key, ShellRect rect) { claimed_[key] = rect; }

void ShellModel::unclaim(const std::string& key) { claimed_.erase(key); }

bool ShellModel::claims(double x, double y) const {
    return std::any_of(claimed_.begin(), claimed_.end(),
                       [x, y](const auto& entry) { return entry.second.contains(x, y); });
}

}  // namespace tavik
