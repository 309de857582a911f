#pragma once
// The tab strip of a lead panel: four capsule buttons on a faint capsule,
// a light selection capsule that slides to the active tab, and a live dot
// beside a tab with unread updates. Clicking a tab asks the owner to select
// it; the strip shows what the owner sets.
#include "core/shell/panel_tab.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>

namespace tavik {

class AnimatedValue;
class OSButton;

class OSTabs : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 34;
    static constexpr double kGap = 3;
    static constexpr double kRowInset = 4;
    static constexpr double kSideInset = 12;
    static constexpr double kBottomInset = 4;
    static constexpr double kDot = 5;
    static constexpr double kResponse = 0.26;

    explicit OSTabs(QWidget* parent = nullptr);

    // Told the tab clicked; without it a click selects the tab itself.
    void setOnPick(std::function<void(PanelTab)> pick) { pick_ = std::move(pick); }
    // Moves the selection capsule with its spring (at once under reduce motion).
    void setActive(PanelTab tab);
    PanelTab active() const { return active_; }
    void setUnread(std::map<PanelTab, std::int64_t> unread);
    std::int64_t unread(PanelTab tab) const;

    OSButton* button(PanelTab tab) const { return buttons_[panelTabIndex(tab)]; }
    // The capsule's place within the row of buttons, now and where it goes.
    double selectionX() const;
    double selectionTarget() const;
    double selectionWidth() const;
    // "Team", or "Team, unread updates" with one unread update or more.
    static QString accessibleTitle(PanelTab tab, std::int64_t unread);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRectF rowRect() const;      // the faint capsule
    QRectF buttonsRect() const;  // inside it
    double slot(PanelTab tab) const;
    void placeButtons();
    void refreshButtons();

    std::array<OSButton*, 4> buttons_{};
    PanelTab active_ = PanelTab::profile;
    std::map<PanelTab, std::int64_t> unread_;
    std::function<void(PanelTab)> pick_;
    AnimatedValue* index_;  // the selection capsule, in tab widths
};

}  // namespace tavik
