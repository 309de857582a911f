#pragma once
// The empty state of a list, pane or world: a symbol, a title and an
// optional note, centred.
#include <QWidget>

namespace tavik {

class SymbolView;
class TextBlock;

class Placeholder : public QWidget {
    Q_OBJECT
public:
    // An empty note means no note line.
    Placeholder(const QString& glyph, const QString& title, const QString& note = QString(), QWidget* parent = nullptr);

    SymbolView* glyphView() const { return glyph_; }
    TextBlock* titleView() const { return title_; }
    TextBlock* noteView() const { return note_; }  // null without a note

    static constexpr double kSpacing = 7;
    static constexpr double kSideInset = 24;
    static constexpr double kGlyphSize = 22;

private:
    SymbolView* glyph_;
    TextBlock* title_;
    TextBlock* note_ = nullptr;
};

}  // namespace tavik
