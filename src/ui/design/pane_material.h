#pragma once
// The raised surface drawn behind a pane or card: the shape filled with the
// pane colour, a soft shadow (black at 7 %, blur 5, one point down) and a
// hairline rim drawn on the inner side of the outline (black at 7 %, or
// none). It looks the same in both looks apart from the pane colour.
//
// The shadow is blurred once per shape, corner radius and screen scale and
// kept: panes big enough for it draw it as a nine-part frame of that one
// picture (so any size shares it), smaller ones as one picture cached per
// size. Lists of many panes therefore never blur while they scroll.
//
// PaneMaterialFrame lays a content widget on the material. Its shadow falls
// outside its own rectangle, into the parent, the way a raised surface does:
// a layer under it, in the parent, draws it. The rim sits over the content
// and takes no clicks. The content is neither clipped nor padded.
#include "ui/design/feedback.h"

#include <QColor>
#include <QMarginsF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <cstddef>

class QPainter;

namespace tavik {

// A black drop shadow: its opacity, blur radius (the Gaussian's deviation is
// half of it) and how far it falls, in points. By default a pane's.
struct PaneShadow {
    double opacity = 0.07;
    double blur = 5;
    double drop = 1;
    bool operator==(const PaneShadow&) const = default;
};

class PaneMaterial {
public:
    static constexpr double kShadowOpacity = PaneShadow{}.opacity;
    static constexpr double kShadowBlur = PaneShadow{}.blur;
    static constexpr double kShadowDrop = PaneShadow{}.drop;
    static constexpr double kRimOpacity = 0.07;
    static constexpr double kRimWidth = 1;

    using Shadow = PaneShadow;

    explicit PaneMaterial(OSFeedbackShape shape = OSFeedbackShape::rounded(16), bool rimmed = true, Shadow shadow = {})
        : shape_(shape), rimmed_(rimmed), shadow_(shadow) {}

    const OSFeedbackShape& shape() const { return shape_; }
    bool rimmed() const { return rimmed_; }
    const Shadow& shadow() const { return shadow_; }

    // How far the pane's shadow reaches past the shape on each side.
    static QMarginsF shadowReach() { return shadowReach(Shadow{}); }
    static QMarginsF shadowReach(const Shadow& shadow);

    // The shadow alone, for the shape at `rect`. The part under the shape is
    // left out where the opaque fill hides it anyway. Without `allowFrame`
    // the whole picture for this size is drawn (what the frame stands for).
    void paintShadow(QPainter& p, const QRectF& rect, bool allowFrame = true) const;
    void paintFill(QPainter& p, const QRectF& rect, const QColor& fill) const;
    // The hairline, inside the outline; nothing when not rimmed.
    void paintRim(QPainter& p, const QRectF& rect) const;
    // Shadow and fill: everything that goes behind the content.
    void paintBehind(QPainter& p, const QRectF& rect, const QColor& fill) const {
        paintShadow(p, rect);
        paintFill(p, rect, fill);
    }

    // Blurred pictures kept, and a way to start over (tests, benchmarks).
    static std::size_t cachedShadows();
    static void clearShadowCache();

private:
    OSFeedbackShape shape_;
    bool rimmed_;
    Shadow shadow_;
};

class PaneMaterialFrame : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `content` (may be null and set later).
    PaneMaterialFrame(QWidget* content, const PaneMaterial& material, QWidget* parent = nullptr);
    ~PaneMaterialFrame() override;

    const PaneMaterial& material() const { return material_; }
    QWidget* content() const { return content_; }
    void setContent(QWidget* content);

    // The layer in the parent that draws the shadow; null without a parent.
    QWidget* shadowLayer() const { return shadow_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    void followWithShadow();

    PaneMaterial material_;
    QWidget* content_ = nullptr;
    QWidget* rim_ = nullptr;
    QPointer<QWidget> shadow_;
};

}  // namespace tavik
