#include "core/shell/shell_model.h"

#include "core/store/usage_counters.h"

#include <array>

namespace tavik {

namespace {

constexpr std::array<std::string_view, 9> kSettingsSectionKeys = {
    "profile", "feel", "workspace", "assignments", "connections", "mythos", "referrals", "support", "about"};

}  // namespace

bool ShellModel::roomWarmupActive = false;

std::string_view settingsSectionKey(SettingsSection section) {
    return kSettingsSectionKeys[static_cast<std::size_t>(section)];
}

std::optional<SettingsSection> settingsSectionFrom(std::string_view key) {
    for (std::size_t i = 0; i < kSettingsSectionKeys.size(); ++i) {
        if (kSettingsSectionKeys[i] == key) return static_cast<SettingsSection>(i);
    }
    return std::nullopt;
}

ShellModel::ShellModel(std::string launchSection) : osSection(std::move(launchSection)) {
    visits_.push_back(osSection.get());
    visitWatch_ = osSection.observe([this](const std::string& section) { visits_.push_back(section); });
    // The warm-up opens the Ask world behind the veil; only the person's own
    // visits count.
    askWatch_ = askOpen.observe([](bool open) {
        if (open && !roomWarmupActive) UsageCounters::shared().bump("opened.askworld");
    });
}

std::string ShellModel::launchSectionFrom(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-tavik.section") return arguments[i + 1];
    }
    return "inbox";
}

void ShellModel::openLater(Observed<bool>& open) {
    MainThread::post(guard_, [&open] { open.set(true); });
}

void ShellModel::setSettingsOpen(bool open) {
    if (!open) {
        settingsOpen.set(false);
        return;
    }
    if (settingsOpen.get()) return;
    settingsMounted.set(true);
    openLater(settingsOpen);
}

void ShellModel::setAdminOpen(bool open) {
    if (!open) {
        adminOpen.set(false);
        return;
    }
    if (!adminOpen.get()) openLater(adminOpen);
}

void ShellModel::setMythosInterviewOpen(bool open) {
    if (!open) {
        mythosInterviewOpen.set(false);
        return;
    }
    if (mythosInterviewOpen.get()) return;
    mythosInterviewMounted.set(true);
    openLater(mythosInterviewOpen);
}

void ShellModel::setBeliefsOpen(bool open) {
    if (!open) {
        beliefsOpen.set(false);
        return;
    }
    if (beliefsOpen.get()) return;
    beliefsMounted.set(true);
    openLater(beliefsOpen);
}

void ShellModel::raiseWorld(World world) {
    if (world != World::settings) setSettingsOpen(false);
    if (world != World::admin) setAdminOpen(false);
    if (world != World::mythos) setMythosInterviewOpen(false);
    if (world != World::beliefs) setBeliefsOpen(false);
    if (world != World::ask) askOpen.set(false);
    switch (world) {
        case World::settings:
            setSettingsOpen(true);
            break;
        case World::admin:
            setAdminOpen(true);
            break;
        case World::mythos:
            setMythosInterviewOpen(true);
            break;
        case World::beliefs:
            setBeliefsOpen(true);
            break;
        case World::ask:
            askOpen.set(true);
            break;
        case World::os:
            break;
    }
}

bool ShellModel::worldOwnsWindow() const {
    return settingsOpen.get() || adminOpen.get() || mythosInterviewOpen.get() || beliefsOpen.get() || askOpen.get();
}

void ShellModel::claim(const std::string& key, ShellRect rect) { claimed_[key] = rect; }

void ShellModel::unclaim(const std::string& key) { claimed_.erase(key); }

bool ShellModel::claims(double x, double y) const {
    for (const auto& [key, rect] : claimed_) {
        if (rect.contains(x, y)) return true;
    }
    return false;
}

}  // namespace tavik
