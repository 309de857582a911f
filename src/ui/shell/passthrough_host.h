#pragma once
// The window-level overlay above the workspace: it draws chrome (the launch
// veil, markers, panels) but lets every click that lands on none of that
// chrome through to the workspace underneath. Which points it keeps follows
// three questions its owner answers: is a full-window world up (then the
// overlay takes every click it can), does the chrome claim the point, and has
// the workspace below something there (for chrome that defers to it).
//
// Qt picks the widget under the pointer itself, so the overlay expresses its
// answer as a mask: the region of the points it keeps. The mask is rebuilt
// whenever the overlay's chrome or the answers change.
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

namespace tavik {

class PassthroughHostingView : public QWidget {
public:
    explicit PassthroughHostingView(QWidget* parent = nullptr);

    std::function<bool()> worldIsUp = [] { return false; };
    // A point in this view's coordinates.
    std::function<bool(QPoint)> claimsPoint = [](QPoint) { return false; };
    // A point in the parent's coordinates.
    std::function<bool(QPoint)> defersTo = [](QPoint) { return false; };
    // The rectangles behind `claimsPoint`, for the mask.
    std::function<QRegion()> claimedRegion = [] { return QRegion(); };

    // A widget that marks itself with this property (true) is a surface of
    // chrome: it keeps clicks on all of itself, like a control.
    static constexpr const char* kSurfaceProperty = "tavikChromeSurface";

    // The widget that receives a click at `p` (parent coordinates): this view,
    // a widget of its content, or nothing when the click passes through.
    QWidget* hitTest(QPoint p) const;
    // The top-most visible chrome widget under `q` (in `view`'s coordinates).
    static QWidget* chromeLeaf(QWidget* view, QPoint q);
    // Chrome whose class name is listed here gives the point to the workspace
    // when the workspace has something there.
    static QSet<QString>& deferringClassNames();

    // Rebuilds the mask on the next turn of the event loop (coalesced).
    void scheduleMaskUpdate();
    // Rebuilds it now (tests, and after layout).
    void updateMask();
    // The region of points this view keeps, in its own coordinates.
    QRegion keptRegion() const;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void watch(QObject* child);
    void addChromeRegion(QWidget* view, QPoint offset, QRegion& region) const;

    bool maskPending_ = false;
};

}  // namespace tavik
