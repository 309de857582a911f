#pragma once
// The two brand marks drawn as widgets, each filling the space its caller
// gives it (callers give them a frame, typically a small square):
// - NotionGlyph: the "notion-official" picture of the program's resources,
//   stretched to the whole rectangle; nothing when the picture is missing.
// - InstagramGlyph: drawn from shapes as a square that fits the space, centred:
//   a rounded square, a ring and a dot, in the mark's gradient or, when
//   monochrome, in one ink.
// Each keeps one picture or gradient for the whole process, made on first use.
#include <QColor>
#include <QLinearGradient>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;
class QSvgRenderer;

namespace tavik {

class NotionGlyph : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kAsset = "notion-official";

    explicit NotionGlyph(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {20, 20}; }

    // The shared picture; null when the program has none.
    static QSvgRenderer* image();
    static void paint(QPainter& p, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent*) override;
};

class InstagramGlyph : public QWidget {
    Q_OBJECT
public:
    explicit InstagramGlyph(bool monochrome = false, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {20, 20}; }

    bool monochrome() const { return monochrome_; }
    // The one ink of a monochrome mark; the text colour of the palette until set.
    void setInk(const QColor& ink);

    // The square the mark takes inside `rect`.
    static QRectF markRect(const QRectF& rect);
    // The mark's colours, bottom-leading to top-trailing, across the unit square.
    static const QLinearGradient& gradient();
    // Draws the mark in `rect`: in `ink` when given, else in the gradient.
    static void paint(QPainter& p, const QRectF& rect, std::optional<QColor> ink);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool monochrome_;
    std::optional<QColor> ink_;
};

}  // namespace tavik
