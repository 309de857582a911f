#pragma once
// The observable state of the main window: which world the workspace shows,
// which full-window panels are up, the board selection as the inspector sees
// it, the palette and status read-outs, and the action callbacks the window's
// views call. One instance, made at start-up and used on the main thread only.
// Callbacks do nothing until start-up sets them.
//
// Every property notifies its listeners only when its value changes. A few
// have a rule of their own that runs after every set, equal or not: the
// section falls back to a world the person is offered, the open flags keep at
// most one full-window world raised, and the brain status lights the anchor
// lamp when it comes or goes.
#include "core/shell/settings_section.h"
#include "core/shell/shell_model_values.h"
#include "core/team/os_world.h"
#include "core/util/main_thread.h"
#include "core/util/observed.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

class ShellModel {
public:
    // The worlds that can cover the window; `os` is the workspace itself.
    enum class World { settings, mythos, beliefs, admin, ask, os };
    static std::string_view worldName(World world);

    explicit ShellModel(std::string launchSection = "inbox");
    ShellModel(const ShellModel&) = delete;
    ShellModel& operator=(const ShellModel&) = delete;

    // The section the program opens on: the argument after the first
    // "-tavik.section", else "inbox".
    static std::string launchSectionFrom(const std::vector<std::string>& arguments);

    // True while the launch warm-up visits the rooms behind the veil; opening
    // or closing the Ask world then counts nothing.
    static bool roomWarmupActive;

    // --- Navigation ---
    // The world shown. Set to a key the person is not offered, it moves at once
    // to the first offered world; "ask" and "settings" are always allowed.
    Observed<std::string> osSection;
    Observed<std::string> askSection{"ask"};
    Observed<SettingsSection> settingsSection{SettingsSection::profile};
    Observed<std::string> currentBoardId;
    // The worlds the navigation offers the signed-in person (start-up and
    // tests may replace the source).
    std::function<std::vector<OSWorld>()> offeredWorlds = [] { return OSWorld::forActor(); };
    // Where a new section is reported as a screen view.
    std::function<void(const std::string& screen)> reportScreen;
    // Every section the workspace has shown, in order, the launch section first.
    const std::vector<std::string>& visits() const { return visits_; }

    // --- Full-window panels: a panel is built (mounted) before it is shown (open) ---
    Observed<bool> settingsMounted{false}, settingsOpen{false};
    Observed<bool> adminMounted{false}, adminOpen{false};
    // A new id at every `setAdminOpen`: the admin panel acts on it.
    Observed<std::string> adminOpenRequest;
    Observed<bool> askMounted{false}, askOpen{false};
    Observed<bool> mythosInterviewMounted{false}, mythosInterviewOpen{false};
    Observed<bool> beliefsMounted{false}, beliefsOpen{false};
    bool raising = false;  // not observed: true only while `raiseWorld` runs
    Observed<bool> lastWorldCover{false};
    Observed<bool> lastMascotHidden{false};
    Observed<std::optional<std::string>> mythosInterviewFocus;
    Observed<std::string> interviewPreviewStage;
    Observed<bool> browserOpen{false}, compEditorOpen{false}, clientEditorOpen{false};

    // --- Board selection and canvas ---
    Observed<std::optional<SelectionInfo>> selection;
    Observed<int> multiSelectCount{0};
    Observed<bool> inspectorEnabled{false};
    Observed<int> selectionCount{0};
    Observed<bool> canDuplicate{false}, canConnect{false};
    Observed<std::optional<std::string>> selectedEdgeId;
    Observed<std::string> selectedEdgeVerb{"connection selected"};
    Observed<std::optional<std::string>> selectedEdgeWhy;
    Observed<bool> writeEnabled{false};
    std::string saveState = "viewing";  // not observed: "viewing", "saving" or "saved"
    Observed<bool> switcherOpen{false};
    std::map<std::string, ShellRect> switcherCardFrames;  // not observed
    Observed<std::map<std::string, ThumbImage>> boardPreviews;
    Observed<double> worldAspect{1.6};
    Observed<std::optional<std::string>> warpPickId;
    Observed<bool> roomVisible{false}, isFullScreen{false};
    Observed<int> roomDebugMode{0};

    // --- Chrome geometry (not observed, but for the nudge counter) ---
    ShellRect homeTriggerRect, settingsTriggerRect, competitorsTriggerRect, paletteTriggerRect, switcherTriggerRect,
        analysisWorldTriggerRect;
    Observed<unsigned> chromeNudge{0};
    CanvasTelemetry telemetry;

    // --- Palette, analysis and panels ---
    Observed<bool> paletteOpen{false};
    Observed<std::string> commandAskName, commandAskDigest;
    Observed<bool> analysisOpen{false};
    Observed<std::vector<AnalysisSubject>> analysisSubjects;
    Observed<bool> fabPanelOpen{false}, perfPanelOpen{false};
    PerfMetrics perfMetrics;
    ObservatoryMotion observatory;

    // --- Status and preferences as shown ---
    Observed<std::vector<std::string>> healthDegraded;
    Observed<bool> brainPresent{false};
    Observed<std::optional<std::string>> brainStatus;
    Observed<std::string> appVersion;
    Observed<std::string> dataDirPath;
    Observed<std::string> soundVariant{"a"};
    Observed<bool> hapticsOn{true};

    // --- Callbacks the model calls; empty until start-up sets them ---
    std::function<void(bool open)> onSettingsOpenChanged;
    std::function<void(bool open)> onPaletteOpenChanged;
    std::function<void(bool covering)> onWorldCoverChanged;
    std::function<void(bool hidden)> onMascotHiddenChanged;
    std::function<void()> onAnchorLampChanged;
    // The assistant's chat hides its audience while the Ask world is closed.
    std::function<void(bool hidden)> onChatAudienceHidden;

    // --- Callbacks the views call ---
    std::function<void(bool zip)> onExportKnowledge = [](bool) {};
    std::function<std::optional<ShellRect>()> selectionWorldFrame = [] { return std::optional<ShellRect>{}; };
    std::function<std::optional<ThumbImage>(const std::string&, const std::string&)> readThumb =
        [](const std::string&, const std::string&) { return std::optional<ThumbImage>{}; };
    std::function<void(const std::string&, const std::string&)> onOpenNode = [](const std::string&,
                                                                                const std::string&) {};
    std::function<std::map<std::string, std::string>()> thumbURLs = [] { return std::map<std::string, std::string>{}; };
    std::function<void(const std::string&, const std::optional<std::string>&)> onOpenAnalysis =
        [](const std::string&, const std::optional<std::string>&) {};
    std::function<void(const std::string&)> onAskAboutAnalysis = [](const std::string&) {};
    std::function<void(const std::string&)> onOpenFullAnalysis = [](const std::string&) {};
    std::function<void(bool)> onToggleWrite = [](bool) {};
    std::function<ZoomBounds()> zoomBounds = [] { return ZoomBounds{}; };
    std::function<double()> currentScale = [] { return 1.0; };
    std::function<void(const std::string&, ShellRect)> onGalleryPick = [](const std::string&, ShellRect) {};
    std::function<void(bool)> onSwitcherToggle = [](bool) {};
    std::function<void(bool)> onWorldDepth = [](bool) {};
    std::function<void(bool)> onObservatory = [](bool) {};
    std::function<void()> onDuplicate = [] {};
    std::function<void()> onDeleteSelection = [] {};
    std::function<void()> onConnectSelection = [] {};
    std::function<void()> onRemoveEdge = [] {};
    std::function<void()> onExport = [] {};
    std::function<void()> onImport = [] {};
    std::function<std::vector<PaletteResult>(const std::string&)> onPaletteSearch = [](const std::string&) {
        return std::vector<PaletteResult>{};
    };
    std::function<void(const PaletteResult&)> onPaletteRun = [](const PaletteResult&) {};
    std::function<void()> onRefreshMetrics = [] {};
    std::function<void(SettingsSection)> onOpenSettings = [](SettingsSection) {};
    std::function<SupportContext()> supportContext = [] { return SupportContext{}; };
    std::function<void()> onCloseSettings = [] {};
    std::function<void()> onOpenCompetitors = [] {};
    std::function<void()> onCloseCompetitors = [] {};
    std::function<void()> onOpenClients = [] {};
    std::function<void()> onLogSession = [] {};
    std::function<void(const std::string&)> onLogSessionFor = [](const std::string&) {};
    std::function<void(const std::string&)> onCaseStudy = [](const std::string&) {};
    std::function<void(const std::string&, const std::string&, const std::string&)> onClientField =
        [](const std::string&, const std::string&, const std::string&) {};
    std::function<void(const std::string&)> onSoundPreview = [](const std::string&) {};
    std::function<void(const std::string&)> onSoundSelect = [](const std::string&) {};
    std::function<void(bool)> onHapticsToggle = [](bool) {};
    std::function<void()> onRefreshEngine = [] {};

    // --- Derived read-outs for the inspector and the selection action bar ---
    bool inspectorVisible() const;
    std::string selectionKey() const;
    bool actionBarVisible() const;
    std::string actionBarKey() const;

    // --- Full-window worlds ---
    // Closes every world but `world` (never nested; opens nothing).
    void raiseWorld(World world);
    // Opening mounts the panel, then shows it on the next main-thread turn
    // (unless it is open already); closing hides it and keeps it built.
    void setSettingsOpen(bool open);
    void setMythosInterviewOpen(bool open);
    void setBeliefsOpen(bool open);
    // Issues a new admin request; given false, also closes the admin panel.
    void setAdminOpen(bool open);
    // Brings the workspace itself to the front.
    void setOSOpen(bool open);
    // Shows the Ask section of the workspace (not the Ask panel) at the front.
    void setAskOpen(bool open, std::string_view file = {}, int line = 0);
    // The interview, beliefs, admin or Ask world covers the workspace
    // (settings and the palette do not).
    bool worldOwnsWindow() const;
    void notifyWorldCover();
    bool mascotHidden() const { return true; }
    void notifyMascot();

    // --- Rectangles the overlay's chrome claims for clicks, by key ---
    void claim(const std::string& key, ShellRect rect);
    void unclaim(const std::string& key);
    bool claims(double x, double y) const;
    const std::map<std::string, ShellRect>& claimedRects() const { return claimed_; }

private:
    void setPanelOpen(Observed<bool>& mounted, Observed<bool>& open, bool wanted);
    void navigated(const std::string& previous);

    std::vector<std::string> visits_;
    std::map<std::string, ShellRect> claimed_;
    Subscription visitWatch_;
    PostGuard guard_;
};

}  // namespace tavik
