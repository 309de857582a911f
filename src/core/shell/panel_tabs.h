#pragma once
// The tab state of one lead panel. Bodies of tabs built once stay alive while
// the panel lives, hidden ones held at the revision they were left at, so a
// tab switch shows a finished body at once and store changes redraw only
// what is visible. The tabs not built yet are prebuilt in the background one
// per step, only while the user is neither scrolling nor moving the pointer.
//
// The selection itself is not kept here: it is the one stored value all
// panels share (the inbox model's), read through `stored`.
//
// Main thread only. Deferred work runs through the scheduler; a generation
// counter makes every pending step of a replaced pass stop on arrival.
#include "core/shell/panel_tab.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class DelayScheduler;
class ScrollActivity;

class PanelTabs {
public:
    static constexpr double kFirstStep = 1.5;
    static constexpr double kNextStep = 0.5;

    struct Env {
        DelayScheduler& scheduler;
        const ScrollActivity& activity;
        // The stored selection, as `panelTabOf` reads it.
        std::function<std::string()> stored;
        // The current lead's id; absent for the panel with no lead.
        std::function<std::optional<std::string>()> lead;
        // The panel revision of a lead.
        std::function<std::int64_t(const std::string& lead)> revision;
    };

    // What the tab host shows for one entry of `tabStack`.
    struct Child {
        PanelTab tab = PanelTab::profile;
        std::string lead;
        std::int64_t revision = 0;
        bool current = false;   // built for the current lead
        bool visible = false;   // opacity 1 and takes hits
        bool released = false;  // the body's own room flag
        int stacking = 1;       // 2 for the visible tab
        std::string key;        // a new key rebuilds the body
        bool operator==(const Child&) const = default;
    };

    explicit PanelTabs(Env env);
    PanelTabs(const PanelTabs&) = delete;
    PanelTabs& operator=(const PanelTabs&) = delete;

    // Told after every change of the state below, so the view redraws.
    void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

    PanelTab tab() const;
    // `built`, followed by `tab` when it is not built.
    std::vector<PanelTab> tabStack() const;
    // The tab last released, else the selected one: between a switch and the
    // release of the new tab the old one stays on screen.
    PanelTab visibleTab() const;

    const std::optional<PanelTab>& shownTab() const { return shownTab_; }
    const std::vector<PanelTab>& built() const { return built_; }
    const std::map<PanelTab, std::int64_t>& frozen() const { return frozen_; }
    const std::map<PanelTab, std::string>& leadOf() const { return leadOf_; }
    std::uint64_t warmGen() const { return warmGen_; }

    // The tab host came on screen.
    void appeared();
    // The selection moved from `from` to `to`.
    void tabChanged(PanelTab from, PanelTab to);
    // The panel now serves another lead.
    void leadChanged(const std::string& lead);
    // A tab body came on screen: shown on a later turn if still selected.
    void releaseTab(PanelTab tab);
    // Starts a new warm pass, replacing any pending one.
    void warm();

    // The tab host's decisions for tab `t` under the current lead, given the
    // panel's own room flag (absent outside rooms).
    Child child(PanelTab t, std::optional<bool> panelReleased) const;
    std::vector<Child> children(std::optional<bool> panelReleased) const;
    // "Title|lead|revision".
    static std::string childKey(PanelTab t, const std::string& lead, std::int64_t revision);

private:
    void step(std::uint64_t generation, bool first);
    // One unit of warm work; false when there was nothing left to do.
    bool warmOne(const std::string& lead);
    void changed() const {
        if (changed_) changed_();
    }
    bool isBuilt(PanelTab t) const;

    Env env_;
    std::optional<PanelTab> shownTab_;
    std::vector<PanelTab> built_;
    std::map<PanelTab, std::int64_t> frozen_;
    std::map<PanelTab, std::string> leadOf_;
    std::uint64_t warmGen_ = 0;
    std::function<void()> changed_;
    // Work already scheduled does nothing once the tabs are gone.
    std::shared_ptr<PanelTabs*> self_ = std::make_shared<PanelTabs*>(this);
};

}  // namespace tavik
