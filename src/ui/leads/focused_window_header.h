#pragma once
// The header of a focused single-purpose window: a glyph tile, the title
// (semibold) over a subtitle (secondary), and a close button at the trailing
// edge that runs the close action. Texts too long for the header end in an
// ellipsis instead of widening the window.
#include <QString>
#include <QWidget>

#include <functional>

namespace tavik {

class OSPillButton;
class SymbolTile;

class FocusedWindowHeader : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString glyph;  // system symbol name
        QString title;
        QString subtitle;
    };

    static constexpr double kTileSide = 40;
    static constexpr double kTileRadius = 12;
    static constexpr double kGlyphPoints = 19;
    static constexpr double kTitlePoints = 17;
    static constexpr double kSubtitlePoints = 13;
    static constexpr double kCloseSide = 28;
    static constexpr const char* kCloseName = "Close";

    FocusedWindowHeader(Fields fields, std::function<void()> close, QWidget* parent = nullptr);

    const Fields& fields() const { return fields_; }
    SymbolTile* tile() const { return tile_; }
    OSPillButton* closeButton() const { return closeButton_; }

private:
    Fields fields_;
    std::function<void()> close_;
    SymbolTile* tile_;
    OSPillButton* closeButton_;
};

}  // namespace tavik
