#pragma once
// Binds a QScrollArea to a TranscriptScroller: the vertical scroll bar's
// value is the offset, its range plus the viewport the content's height. A
// moved value reports a scroll, a changed range a resize. The hook never
// owns the scroller and lets go of it when either side goes away.
#include "core/messaging/transcript_scroller.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QScrollArea;

namespace tavik {

class ScrollHook final : public QObject, public ScrollSurface {
public:
    ScrollHook(QScrollArea* area, std::weak_ptr<TranscriptScroller> scroller);
    ~ScrollHook() override;

    bool hasContent() const override;
    bool shown() const override;
    double offset() const override;
    double visibleHeight() const override;
    double contentHeight() const override;
    void scrollTo(double offset) override;

private:
    QPointer<QScrollArea> area_;
    std::weak_ptr<TranscriptScroller> scroller_;
};

}  // namespace tavik
