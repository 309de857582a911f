#pragma once
// The foot of the workspace rail: the signed-in member's avatar, name and
// subtitle, which open the organisation and team panel in a popover, and a
// settings gear. The rail is always charcoal, so its colours are fixed
// light-on-dark values. Main thread only.
#include "core/shell/room_section.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavik {

class OSButton;

// Process-wide hooks the application installs once at launch. The panel
// provider builds the popover's content (the caller owns nothing: the
// popover takes the widget); the settings action opens the settings panel.
// While a hook is empty the profile button stays disabled, or the gear does
// nothing.
std::function<QWidget*()>& accountPanelProvider();
std::function<void()>& openSettingsAction();

struct RailColors {
    static QColor ink();        // the name; the gear when hovered or selected
    static QColor inkSoft();    // initials in the avatar disc
    static QColor muted();      // subtitle; the gear at rest
    static QColor hoverFill();  // row and gear hover background
    static QColor fieldFill();  // disc behind the initials
};

class RoomAccountRow : public QWidget {
public:
    static constexpr double kAvatarSize = 34;
    static constexpr double kGearSize = 22;
    static constexpr double kPanelWidth = 540;
    static constexpr double kPanelMaxHeight = 680;

    RoomAccountRow(RoomAccount account, bool compact, bool settingsSelected, QWidget* parent = nullptr);

    void setAccount(RoomAccount account);
    void setCompact(bool compact);
    void setSettingsSelected(bool selected);

    const RoomAccount& account() const { return account_; }
    bool compact() const { return compact_; }
    bool hovered() const { return hovered_; }
    bool gearHovered() const { return gearHovered_; }
    bool panelOpen() const { return panelOpen_; }
    OSButton* profileButton() const { return profile_; }
    OSButton* gearButton() const { return gear_; }
    // The popover while it exists (built on first opening).
    QFrame* panel() const { return panel_; }

    // The row's height and, collapsed, its width.
    static constexpr double kHeight = kAvatarSize + 12;
    static constexpr double kCompactWidth = 4 + kAvatarSize + 8 + kGearSize + 4;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void togglePanel();
    void paintProfile(QPainter& p, const QRectF& rect);
    void paintAvatar(QPainter& p, const QRectF& box);
    void paintGear(QPainter& p, const QRectF& rect);

    RoomAccount account_;
    std::optional<QImage> picture_;
    bool compact_;
    bool settingsSelected_;
    bool hovered_ = false;
    bool gearHovered_ = false;
    bool panelOpen_ = false;
    OSButton* profile_;
    OSButton* gear_;
    QPointer<QFrame> panel_;
};

}  // namespace tavik
