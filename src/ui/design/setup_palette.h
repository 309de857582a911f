#pragma once
// The look of the setup screens (the Instagram step, the history import):
// the dark gradient of their symbol badges and counts card, the badge itself
// and the large capsule button they act with.
#include <QAbstractButton>
#include <QLinearGradient>
#include <QString>

namespace tavik {

class SetupPalette {
public:
    // From an opaque grey of white level 0.21 at the top-leading corner to
    // one of 0.08 at the bottom-trailing corner, in the filled shape's box.
    // Made once and shared.
    static const QLinearGradient& darkGradient();
};

// A symbol in white at large-title size, centred in an 80 by 80 square with
// corners of radius 26 filled with the dark setup gradient. Decorative: it
// is hidden from accessibility.
class SetupSymbol : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSide = 80;
    static constexpr double kRadius = 26;
    static constexpr double kSymbolPoints = 26;

    explicit SetupSymbol(const QString& systemName, QWidget* parent = nullptr);
    QString systemName() const { return systemName_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString systemName_;
};

// The large capsule of the setup screens: headline type, margins of 24 left
// and right and 16 top and bottom, at least 48 high and as wide as offered.
// Filled draws white on the text colour, not filled the text colour on white;
// while pressed it is drawn at 75 % opacity. Clicks count over the whole
// capsule.
struct SetupPillStyle {
    bool filled = false;

    static constexpr double kHorizontalMargin = 24;
    static constexpr double kVerticalMargin = 16;
    static constexpr double kMinHeight = 48;
    static constexpr double kPressedOpacity = 0.75;
    static constexpr double kGlyphSpacing = 8;

    static QFont font();
    QColor foreground() const;
    QColor fill() const;
    QSize sizeHint(const QString& label, const QString& glyph) const;
    void paint(QPainter& p, const QRectF& rect, const QString& label, const QString& glyph, bool pressed,
               bool enabled) const;
};

class SetupPillButton : public QAbstractButton {
    Q_OBJECT
public:
    SetupPillButton(const QString& label, const QString& glyph, SetupPillStyle style, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return text(); }
    const SetupPillStyle& style() const { return style_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString glyph_;
    SetupPillStyle style_;
};

}  // namespace tavik
