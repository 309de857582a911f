#include "core/shell/panel_tabs.h"

#include "core/shell/scroll_activity.h"
#include "core/util/delay_scheduler.h"

#include <algorithm>

namespace tavik {

PanelTabs::PanelTabs(Env env) : env_(std::move(env)) {}

PanelTab PanelTabs::tab() const { return panelTabOf(env_.stored ? env_.stored() : std::string()); }

bool PanelTabs::isBuilt(PanelTab t) const { return std::find(built_.begin(), built_.end(), t) != built_.end(); }

std::vector<PanelTab> PanelTabs::tabStack() const {
    std::vector<PanelTab> stack = built_;
    const PanelTab selected = tab();
    if (!isBuilt(selected)) stack.push_back(selected);
    return stack;
}

PanelTab PanelTabs::visibleTab() const { return shownTab_ ? *shownTab_ : tab(); }

void PanelTabs::appeared() {
    if (!built_.empty()) return;
    const PanelTab selected = tab();
    built_ = {selected};
    leadOf_[selected] = env_.lead().value_or("");
    changed();
}

void PanelTabs::tabChanged(PanelTab from, PanelTab to) {
    if (const auto lead = env_.lead()) frozen_[from] = env_.revision(*lead);
    changed();
    if (isBuilt(to)) releaseTab(to);
}

void PanelTabs::leadChanged(const std::string& lead) {
    frozen_.clear();
    ++warmGen_;
    leadOf_[visibleTab()] = lead;
    changed();
    warm();
}

void PanelTabs::releaseTab(PanelTab t) {
    std::weak_ptr<PanelTabs*> alive = self_;
    env_.scheduler.after(0, [alive, t] {
        const auto self = alive.lock();
        if (!self) return;
        PanelTabs& tabs = **self;
        if (t != tabs.tab() || tabs.shownTab_ == t) return;
        tabs.shownTab_ = t;
        tabs.changed();
        tabs.warm();
    });
}

void PanelTabs::warm() { step(++warmGen_, true); }

void PanelTabs::step(std::uint64_t generation, bool first) {
    std::weak_ptr<PanelTabs*> alive = self_;
    env_.scheduler.after(first ? kFirstStep : kNextStep, [alive, generation] {
        const auto self = alive.lock();
        if (!self) return;
        PanelTabs& tabs = **self;
        if (tabs.warmGen_ != generation) return;  // a newer pass or another lead replaced this one
        const auto lead = tabs.env_.lead();
        if (!lead) return;
        if (tabs.env_.activity.isBusy()) {
            tabs.step(generation, false);
            return;
        }
        if (tabs.warmOne(*lead)) tabs.step(generation, false);
    });
}

bool PanelTabs::warmOne(const std::string& lead) {
    const PanelTab visible = visibleTab();
    const auto point = [&](PanelTab t) {
        leadOf_[t] = lead;
        frozen_[t] = env_.revision(lead);
    };
    // First a built body still held for another lead ...
    for (PanelTab t : built_) {
        if (t == visible) continue;
        const auto of = leadOf_.find(t);
        if (of != leadOf_.end() && of->second == lead) continue;
        point(t);
        changed();
        return true;
    }
    // ... then the first tab never built.
    for (PanelTab t : kPanelTabs) {
        if (isBuilt(t)) continue;
        built_.push_back(t);
        point(t);
        changed();
        return true;
    }
    return false;
}

std::string PanelTabs::childKey(PanelTab t, const std::string& lead, std::int64_t revision) {
    std::string key(panelTabTitle(t));
    key += '|';
    key += lead;
    key += '|';
    key += std::to_string(revision);
    return key;
}

PanelTabs::Child PanelTabs::child(PanelTab t, std::optional<bool> panelReleased) const {
    const std::string current = env_.lead().value_or("");
    Child c;
    c.tab = t;
    if (t == visibleTab()) {
        c.lead = current;
        c.revision = env_.revision(current);
    } else {
        const auto of = leadOf_.find(t);
        c.lead = of != leadOf_.end() ? of->second : current;
        const auto held = frozen_.find(t);
        c.revision = held != frozen_.end() ? held->second : env_.revision(c.lead);
    }
    c.current = c.lead == current;
    c.key = childKey(t, c.lead, c.revision);
    c.released = panelReleased != false && c.current && (!shownTab_ || *shownTab_ == t);
    c.visible = t == visibleTab() && c.current;
    c.stacking = t == visibleTab() ? 2 : 1;
    return c;
}

std::vector<PanelTabs::Child> PanelTabs::children(std::optional<bool> panelReleased) const {
    std::vector<Child> out;
    for (PanelTab t : tabStack()) out.push_back(child(t, panelReleased));
    return out;
}

}  // namespace tavik
