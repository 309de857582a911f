#include "ui/messaging/scroll_hook.h"

#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace tavik {

ScrollHook::ScrollHook(QScrollArea* area, std::weak_ptr<TranscriptScroller> scroller)
    : QObject(area), area_(area), scroller_(std::move(scroller)) {
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        if (auto s = scroller_.lock()) s->scrolled();
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        if (auto s = scroller_.lock()) s->resized();
    });
    if (auto s = scroller_.lock()) s->attach(this);
}

ScrollHook::~ScrollHook() {
    if (auto s = scroller_.lock(); s && s->surface() == this) s->detach();
}

bool ScrollHook::hasContent() const { return area_ && area_->widget(); }

bool ScrollHook::shown() const { return area_ && area_->isVisible(); }

double ScrollHook::offset() const { return area_ ? area_->verticalScrollBar()->value() : 0; }

double ScrollHook::visibleHeight() const { return area_ ? area_->viewport()->height() : 0; }

double ScrollHook::contentHeight() const {
    // The bar's range is what the area can scroll: the content beyond the viewport.
    return area_ ? area_->verticalScrollBar()->maximum() + area_->viewport()->height() : 0;
}

void ScrollHook::scrollTo(double offset) {
    if (area_) area_->verticalScrollBar()->setValue(int(std::lround(offset)));
}

}  // namespace tavik
