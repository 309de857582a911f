#pragma once
// One circular action of a conversation header: a symbol on a 34-point disc
// whose fill and ink show whether the action is on, hovered or unavailable.
// Hovering shows a hint bubble (title and one sentence) hanging below the
// glyph towards the left, over whatever lies beneath the header; a pointer
// that arrives while the user scrolls shows none. A click clears the hover
// before the action runs. Main thread only.
#include "core/shell/conversation_header_model.h"
#include "ui/design/os_button.h"

#include <QPointer>

#include <functional>

namespace tavik {

class ScrollActivity;

class HeaderGlyph : public OSButton {
    Q_OBJECT
public:
    static constexpr double kSize = 34;
    static constexpr double kSymbolPoints = 13.5;
    static constexpr double kHintWidth = 218;
    static constexpr double kHintDrop = 42;

    // No `tap` disables the glyph, as does a spec that is not enabled.
    // `activity` null: the process's scroll activity.
    HeaderGlyph(HeaderGlyphSpec spec, std::function<void()> tap, ScrollActivity* activity = nullptr,
                QWidget* parent = nullptr);
    ~HeaderGlyph() override;

    const HeaderGlyphSpec& spec() const { return spec_; }
    bool hovered() const { return hovered_; }
    // The hint bubble while it shows; null otherwise.
    QWidget* hint() const { return hint_; }

    // The symbol's ink for the glyph's state, resolved where `at` is drawn.
    static QColor tint(bool enabled, bool on, bool hovered, const QWidget* at);
    // The disc's fill for the glyph's state.
    static QColor fill(bool on, bool hovered, bool light);

    QSize sizeHint() const override { return {int(kSize), int(kSize)}; }

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;
    void hideEvent(QHideEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    void setHovered(bool on);
    void placeHint();

    HeaderGlyphSpec spec_;
    std::function<void()> tap_;
    ScrollActivity* activity_;
    bool hovered_ = false;
    QPointer<QWidget> hint_;
};

}  // namespace tavik
