#pragma once
// A holder that keeps its one content widget laid out at the size it had
// when it was last active: while active the content follows the holder;
// while parked it keeps its size, so resizing the window lays out only the
// active view. The content sits at the holder's top leading corner.
#include "core/shell/resident_layout.h"

#include <QWidget>

namespace tavik {

class OSResidentLayout : public QWidget {
public:
    explicit OSResidentLayout(QWidget* content, bool active = true, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    bool active() const { return layout_.active(); }
    void setActive(bool active);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    ResidentSize offered() const;
    void place();

    QWidget* content_;
    ResidentLayout layout_;
};

}  // namespace tavik
