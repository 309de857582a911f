#pragma once
// The rounded surface of a large sheet. The sheet's root widget is clipped to
// a rounded rectangle of the radius (antialiased, children included), and the
// sheet's own top-level window is made frameless and see-through so that the
// rounded content is its outline. The main window keeps its own chrome: a
// window marked with `keepOwnChrome` is never changed, even when a sheet
// surface is shown inside it. Main thread only.
#include <QGraphicsEffect>
#include <QPointer>

class QDialog;
class QWidget;

namespace tavik {

// Clips the widget it is set on, children included, to a rounded rectangle.
class RoundedClipEffect : public QGraphicsEffect {
public:
    explicit RoundedClipEffect(double radius, QObject* parent = nullptr);

    double radius() const { return radius_; }
    void setRadius(double radius);

protected:
    void draw(QPainter* painter) override;

private:
    double radius_;
};

// Watches the sheet content and rounds the top-level window it ends up in:
// when the content is put into a window, when that window is shown, resized
// or laid out, and when the radius changes. Each pass compares before it
// writes, so a steady sheet costs a few reads per layout.
class SheetWindowCorners : public QObject {
public:
    // The window property holding the radius of the outline it was given.
    static constexpr const char* kOutlineRadiusProperty = "tavik.sheetOutlineRadius";

    SheetWindowCorners(QWidget* content, double radius);

    double radius() const { return radius_; }
    // Stores the radius, then rounds the content's window.
    void setRadius(double radius);
    // Rounds `window`, or the content's own window when none is given.
    void roundSheet(QWidget* window = nullptr);
    // How often a window was asked to redraw for a new outline.
    int refreshes() const { return refreshes_; }

    // Marks the main window, whose look the sheet rounding leaves alone.
    static void keepOwnChrome(QWidget* window);
    static bool keepsOwnChrome(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow(QWidget* window);

    QWidget* content_;
    QPointer<QWidget> watched_;
    double radius_;
    int refreshes_ = 0;
};

class SheetSurface {
public:
    // The radius every large sheet of the program uses.
    static constexpr double kSheetRadius = 30;

    // Gives the sheet's root widget the surface; applying it again changes
    // the radius. Answers the window rounding, which belongs to `content`.
    static SheetWindowCorners* apply(QWidget* content, double cornerRadius = kSheetRadius);
    // Shows a sheet's dialog modally: over its parent's window when it has
    // one, else over the whole program in the middle of the screen
    // (window-modal to nothing would not be modal at all).
    static void present(QDialog* dialog);
    // The content's clip radius; 0 without a surface.
    static double clipRadius(const QWidget* content);
};

}  // namespace tavik
