#pragma once
// The observable state of the main window: which world the workspace shows,
// which full-window panels are up, the palette and status read-outs, and the
// action callbacks the window's views call. One instance, made at start-up and
// used on the main thread only. Callbacks do nothing until start-up sets them.
#include "core/util/main_thread.h"
#include "core/util/observed.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

// The settings pages, in the order the settings window lists them.
enum class SettingsSection { profile, feel, workspace, assignments, connections, mythos, referrals, support, about };
std::string_view settingsSectionKey(SettingsSection section);
std::optional<SettingsSection> settingsSectionFrom(std::string_view key);

enum class PaletteKind { action, board, note, video, session, card };

struct PaletteResult {
    std::string id;
    PaletteKind kind = PaletteKind::action;
    std::string title;
    std::string sub;
    std::string snippet;
    std::optional<std::string> canvasId;
    std::optional<std::string> nodeId;
    std::optional<std::string> action;
    // Results are the same entry when their ids are.
    bool operator==(const PaletteResult& other) const { return id == other.id; }
};

struct AnalysisSubject {
    std::string id;
    std::string title;
    bool operator==(const AnalysisSubject&) const = default;
};

// A board card's thumbnail, decoded: its pixel size and RGBA rows.
struct ThumbImage {
    int width = 0;
    int height = 0;
    std::string rgba;
};

struct SupportContext {
    std::string world;
    std::string canvasId;
    std::string canvasName;
    int boards = 0;
};

// The performance panel's figures.
struct PerfMetrics {
    Observed<double> fps{0.0};
    Observed<double> renderMs{0.0};
    Observed<bool> linkParked{true};
    Observed<int> framesDrawn{0};
};

// A rectangle in the overlay's coordinates; the right and bottom edges lie
// outside it.
struct ShellRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

class ShellModel {
public:
    // The worlds that can cover the window; `os` is the workspace itself.
    enum class World { settings, mythos, beliefs, admin, ask, os };

    explicit ShellModel(std::string launchSection = "inbox");
    ShellModel(const ShellModel&) = delete;
    ShellModel& operator=(const ShellModel&) = delete;

    // The section the program opens on: the argument after "-tavik.section",
    // else "inbox".
    static std::string launchSectionFrom(const std::vector<std::string>& arguments);

    // True while the launch warm-up visits the rooms behind the veil; opening
    // the Ask world then counts nothing.
    static bool roomWarmupActive;

    // Navigation.
    Observed<std::string> osSection;
    Observed<std::string> askSection{"ask"};
    Observed<SettingsSection> settingsSection{SettingsSection::profile};
    // Every section the workspace has shown, in order, the launch section first.
    const std::vector<std::string>& visits() const { return visits_; }

    // Full-window panels: a panel is built (mounted) before it is shown (open).
    Observed<bool> settingsMounted{false}, settingsOpen{false};
    Observed<bool> adminOpen{false};
    Observed<bool> askOpen{false};
    Observed<bool> mythosInterviewMounted{false}, mythosInterviewOpen{false};
    Observed<bool> beliefsMounted{false}, beliefsOpen{false};
    Observed<bool> compEditorOpen{false}, clientEditorOpen{false}, switcherOpen{false};
    Observed<bool> paletteOpen{false};
    Observed<bool> analysisOpen{false};
    Observed<bool> perfPanelOpen{false};
    Observed<bool> isFullScreen{false};

    // Status and preferences as shown.
    Observed<std::vector<std::string>> healthDegraded;
    Observed<bool> writeEnabled{false};
    std::string saveState = "viewing";  // not observed
    Observed<std::vector<AnalysisSubject>> analysisSubjects;
    Observed<bool> hapticsOn{true};
    Observed<bool> brainPresent{false};
    Observed<std::optional<std::string>> brainStatus;
    Observed<std::string> soundVariant{"a"};
    Observed<std::string> appVersion;
    Observed<std::string> dataDirPath;
    PerfMetrics perfMetrics;

    // Callbacks the views call.
    std::function<void(bool)> onToggleWrite = [](bool) {};
    std::function<void()> onExport = [] {};
    std::function<void()> onImport = [] {};
    std::function<std::vector<PaletteResult>(const std::string&)> onPaletteSearch = [](const std::string&) {
        return std::vector<PaletteResult>{};
    };
    std::function<void(const PaletteResult&)> onPaletteRun = [](const PaletteResult&) {};
    std::function<void()> onRefreshMetrics = [] {};
    std::function<void(const std::string&)> onAskAboutAnalysis = [](const std::string&) {};
    std::function<void(const std::string&)> onOpenFullAnalysis = [](const std::string&) {};
    std::function<void(SettingsSection)> onOpenSettings = [](SettingsSection) {};
    std::function<void()> onCloseSettings = [] {};
    std::function<std::map<std::string, std::string>()> thumbURLs = [] { return std::map<std::string, std::string>{}; };
    std::function<std::optional<ThumbImage>(const std::string&, const std::string&)> readThumb =
        [](const std::string&, const std::string&) { return std::optional<ThumbImage>{}; };
    std::function<void(const std::string&, const std::string&, const std::string&)> onClientField =
        [](const std::string&, const std::string&, const std::string&) {};
    std::function<void(const std::string&)> onLogSessionFor = [](const std::string&) {};
    std::function<void(const std::string&)> onSoundPreview = [](const std::string&) {};
    std::function<void(const std::string&)> onSoundSelect = [](const std::string&) {};
    std::function<void(bool)> onHapticsToggle = [](bool) {};
    std::function<void()> onRefreshEngine = [] {};
    std::function<void(bool zip)> onExportKnowledge = [](bool) {};
    std::function<void(bool hidden)> onMascotHiddenChanged = [](bool) {};
    std::function<SupportContext()> supportContext = [] { return SupportContext{}; };

    // Brings a world to the front and closes the other full-window worlds.
    void raiseWorld(World world);
    // Opening mounts the panel, then shows it on the next main-thread turn
    // (unless it is open already); closing hides it and keeps it built.
    void setSettingsOpen(bool open);
    void setAdminOpen(bool open);
    void setMythosInterviewOpen(bool open);
    void setBeliefsOpen(bool open);
    // A full-window world covers the workspace.
    bool worldOwnsWindow() const;

    // Rectangles the overlay's chrome claims for clicks, by key.
    void claim(const std::string& key, ShellRect rect);
    void unclaim(const std::string& key);
    bool claims(double x, double y) const;
    const std::map<std::string, ShellRect>& claimedRects() const { return claimed_; }

private:
    void openLater(Observed<bool>& open);

    std::vector<std::string> visits_;
    std::map<std::string, ShellRect> claimed_;
    Subscription visitWatch_;
    Subscription askWatch_;
    PostGuard guard_;
};

}  // namespace tavik
