#pragma once
// What every part of the inbox's startup skeleton is made of: filled
// rounded shapes and, on them, text-art dither shapes (one dither layer
// each) placed for the part's current size. A part lays itself out in
// `layoutSkeleton`; the dither layers move while the skeleton's motion
// value (`DesignEnvironment::startupSkeletonMotion`) is true.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QWidget>

#include <vector>

namespace tavik {

class StartupDitherLayer;

class StartupSkeletonCanvas : public QWidget {
public:
    explicit StartupSkeletonCanvas(QWidget* parent = nullptr);

    struct Fill {
        QRectF rect;
        double radius = 0;
        QColor color;
    };
    struct Shape {
        QRectF rect;
        int row = 0;
        QColor ink;
    };
    struct Label {
        QRectF rect;
        QString text;
        QFont font;
        QColor color;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    };
    struct Glyph {
        QRectF rect;
        QString symbol;
        double points = 14;
        QColor color;
    };

    const std::vector<Shape>& shapes() const { return shapes_; }
    const std::vector<Fill>& fills() const { return fills_; }
    const std::vector<StartupDitherLayer*>& layers() const { return layers_; }
    // Lays the part out again (a setting it reads changed).
    void relayout();

protected:
    virtual void layoutSkeleton(const QSizeF& size) = 0;
    void addFill(const QRectF& rect, double radius, const QColor& color) { fills_.push_back({rect, radius, color}); }
    void addShape(const QRectF& rect, int row, const QColor& ink) { shapes_.push_back({rect, row, ink}); }
    void addLabel(Label label) { labels_.push_back(std::move(label)); }
    void addGlyph(Glyph glyph) { glyphs_.push_back(std::move(glyph)); }

    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent* e) override;

private:
    void placeLayers();
    bool motion() const;

    std::vector<Fill> fills_;
    std::vector<Shape> shapes_;
    std::vector<Label> labels_;
    std::vector<Glyph> glyphs_;
    std::vector<StartupDitherLayer*> layers_;
};

}  // namespace tavik
