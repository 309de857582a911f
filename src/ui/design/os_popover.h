#pragma once
// A popover: a frameless popup window on `OS.paper` that holds one content
// view, opens beside the widget it belongs to (below it unless told another
// edge) and closes on a click outside it (or when its content asks). It takes
// the look of the place it opened from and is deleted once closed; it also
// goes with the widget that opened it.
#include <QFrame>

namespace tavik {

class OSPopover : public QFrame {
    Q_OBJECT
public:
    // The edge of the anchor the popover opens at.
    enum class Edge { bottom, top, trailing };

    // Shows `content` at `edge` of `anchor`; the popup is a child window of `anchor`.
    static OSPopover* open(QWidget* anchor, QWidget* content, Edge edge = Edge::bottom);

    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    OSPopover(QWidget* anchor, QWidget* content);
    QWidget* content_;
};

}  // namespace tavik
