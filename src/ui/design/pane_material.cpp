#include "ui/design/pane_material.h"

#include "ui/design/appearance.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"

#include <QEvent>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace tavik {
namespace {

// The blur is a Gaussian whose deviation is half the blur radius; three
// deviations hold all of it that shows.
double paneShadowSigma(const PaneMaterial::Shadow& shadow) { return shadow.blur / 2; }
double paneShadowSpread(const PaneMaterial::Shadow& shadow) { return std::ceil(3 * paneShadowSigma(shadow)); }
// Beyond this many pictures the cache starts over: panes of one window come
// in a handful of shapes, so only odd sizes without a frame would fill it.
constexpr std::size_t kPaneShadowCacheLimit = 96;

// kind, corner radius, width, height (0, 0 for a nine-part frame), scale,
// opacity, blur; all in device pixels or thousandths.
using PaneShadowKey = std::tuple<int, int, int, int, int, int, int>;

int paneShadowMilli(double v) { return int(std::lround(v * 1000)); }

// The blurred picture, and for a frame its four edges drawn out into strips
// (top, bottom, left, right) so that long edges are laid as tiles at one
// device pixel per pixel instead of stretching a single line.
struct PaneShadowArt {
    QImage picture;
    std::array<QImage, 4> strips;
};

std::map<PaneShadowKey, PaneShadowArt>& paneShadowCache() {
    static std::map<PaneShadowKey, PaneShadowArt> cache;
    return cache;
}

void blurPaneShadowLine(const float* in, float* out, int n, int stride, const std::vector<float>& kernel) {
    const int reach = int(kernel.size() / 2);
    for (int i = 0; i < n; ++i) {
        float sum = 0;
        for (int k = -reach; k <= reach; ++k) {
            const int j = i + k;
            if (j >= 0 && j < n) sum += in[j * stride] * kernel[std::size_t(k + reach)];
        }
        out[i * stride] = sum;
    }
}

// `shape` filled at `shapeRect` in an image of `size` device pixels, blurred,
// as black at the shadow's opacity.
QImage renderPaneShadow(const QSize& size, const QRectF& shapeRect, const OSFeedbackShape& shape, double sigmaPx,
                        double opacity) {
    QImage cover(size, QImage::Format_Alpha8);
    cover.fill(0);
    {
        QPainter p(&cover);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape.path(shapeRect), Qt::black);
    }
    const int w = size.width();
    const int h = size.height();
    std::vector<float> a(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* line = cover.constScanLine(y);
        for (int x = 0; x < w; ++x) a[std::size_t(y) * w + x] = line[x] / 255.f;
    }
    const int reach = int(std::ceil(3 * sigmaPx));
    std::vector<float> kernel(std::size_t(2 * reach + 1));
    float total = 0;
    for (int k = -reach; k <= reach; ++k) {
        const float v = float(std::exp(-(k * k) / (2 * sigmaPx * sigmaPx)));
        kernel[std::size_t(k + reach)] = v;
        total += v;
    }
    for (float& v : kernel) v /= total;
    std::vector<float> b(a.size());
    for (int y = 0; y < h; ++y) blurPaneShadowLine(&a[std::size_t(y) * w], &b[std::size_t(y) * w], w, 1, kernel);
    for (int x = 0; x < w; ++x) blurPaneShadowLine(&b[std::size_t(x)], &a[std::size_t(x)], h, w, kernel);

    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int alpha = std::clamp(int(std::lround(a[std::size_t(y) * w + x] * opacity * 255)), 0, 255);
            line[x] = qRgba(0, 0, 0, alpha);  // black: premultiplied is the same
        }
    }
    return out;
}

const PaneShadowArt& cachedPaneShadow(const PaneShadowKey& key, const std::function<PaneShadowArt()>& make) {
    auto& cache = paneShadowCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= kPaneShadowCacheLimit) cache.clear();
    return cache.emplace(key, make()).first->second;
}

// The corner radius the shape really has at this size.
double paneCornerRadius(const OSFeedbackShape& shape, const QSizeF& size) {
    const double half = std::min(size.width(), size.height()) / 2;
    switch (shape.kind) {
        case OSFeedbackShape::Kind::rounded:
            return std::min(shape.radius, half);
        case OSFeedbackShape::Kind::capsule:
            return half;
        case OSFeedbackShape::Kind::circle:
            return half;
    }
    return 0;
}

// Paints the whole blurred picture, cached for this exact size.
void paintWholePaneShadow(QPainter& p, const QRectF& rect, const OSFeedbackShape& shape,
                          const PaneMaterial::Shadow& shadow, double scale) {
    const int spreadPx = int(std::ceil(paneShadowSpread(shadow) * scale));
    const QSize shapePx(int(std::lround(rect.width() * scale)), int(std::lround(rect.height() * scale)));
    const PaneShadowKey key{int(shape.kind),
                            int(std::lround(shape.radius * scale)),
                            shapePx.width(),
                            shapePx.height(),
                            int(std::lround(scale * 100)),
                            paneShadowMilli(shadow.opacity),
                            paneShadowMilli(shadow.blur)};
    const PaneShadowArt& art = cachedPaneShadow(key, [&] {
        const QSize size(shapePx.width() + 2 * spreadPx, shapePx.height() + 2 * spreadPx);
        OSFeedbackShape scaled = shape;
        scaled.radius *= scale;
        PaneShadowArt made;
        made.picture = renderPaneShadow(size, QRectF(QPointF(spreadPx, spreadPx), QSizeF(shapePx)), scaled,
                                        paneShadowSigma(shadow) * scale, shadow.opacity);
        made.picture.setDevicePixelRatio(scale);
        return made;
    });
    const double spread = spreadPx / scale;
    p.drawImage(QPointF(rect.x() - spread, rect.y() - spread + shadow.drop), art.picture);
}

// Long enough that most edges take a tile or two.
constexpr int kPaneShadowStripPx = 512;

PaneShadowArt framedPaneShadowArt(int cornerPx, int spreadPx, double radiusPx, const PaneMaterial::Shadow& shadow,
                                  double scale) {
    const int side = 2 * cornerPx + 1;
    const int cp = cornerPx + spreadPx;
    PaneShadowArt art;
    art.picture =
        renderPaneShadow(QSize(side + 2 * spreadPx, side + 2 * spreadPx), QRectF(spreadPx, spreadPx, side, side),
                         OSFeedbackShape::rounded(radiusPx), paneShadowSigma(shadow) * scale, shadow.opacity);
    const int far = cp + 1;
    // Each strip repeats the picture's middle line.
    auto strip = [&](QSize size, QRect from) {
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        QPainter sp(&out);
        sp.setCompositionMode(QPainter::CompositionMode_Source);
        sp.drawImage(QRect(QPoint(0, 0), size), art.picture, from);
        sp.end();
        out.setDevicePixelRatio(scale);
        return out;
    };
    art.strips[0] = strip(QSize(kPaneShadowStripPx, cp), QRect(cp, 0, 1, cp));
    art.strips[1] = strip(QSize(kPaneShadowStripPx, cp), QRect(cp, far, 1, cp));
    art.strips[2] = strip(QSize(cp, kPaneShadowStripPx), QRect(0, cp, cp, 1));
    art.strips[3] = strip(QSize(cp, kPaneShadowStripPx), QRect(far, cp, cp, 1));
    art.picture.setDevicePixelRatio(scale);
    return art;
}

}  // namespace

QMarginsF PaneMaterial::shadowReach(const Shadow& shadow) {
    const double spread = paneShadowSpread(shadow);
    return {spread, spread - shadow.drop, spread, spread + shadow.drop};
}

void PaneMaterial::paintShadow(QPainter& p, const QRectF& rect, bool allowFrame) const {
    if (rect.isEmpty()) return;
    const double scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const double radius = paneCornerRadius(shape_, rect.size());
    // A corner piece reaches past the corner's curve by two spreads, so the
    // middle row and column of the picture are free of any corner.
    const double spread = paneShadowSpread(shadow_);
    const int spreadPx = int(std::ceil(spread * scale));
    const int cornerPx = int(std::ceil((radius + 2 * spread) * scale));
    const int widthPx = int(std::lround(rect.width() * scale));
    const int heightPx = int(std::lround(rect.height() * scale));
    const bool framed = allowFrame && shape_.kind != OSFeedbackShape::Kind::circle && widthPx >= 2 * cornerPx + 1 &&
                        heightPx >= 2 * cornerPx + 1;
    // Pictures are laid pixel for pixel: no smoothing, no edge blending.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!framed) {
        paintWholePaneShadow(p, rect, shape_, shadow_, scale);
        p.restore();
        return;
    }
    const PaneShadowKey key{
        int(OSFeedbackShape::Kind::rounded), int(std::lround(radius * scale)), 0, 0, int(std::lround(scale * 100)),
        paneShadowMilli(shadow_.opacity),    paneShadowMilli(shadow_.blur)};
    const PaneShadowArt& art =
        cachedPaneShadow(key, [&] { return framedPaneShadowArt(cornerPx, spreadPx, radius * scale, shadow_, scale); });

    // Nine parts in device pixels: corners from the picture, edges tiled
    // from the strips. Only what lies outside the shape is drawn: the opaque
    // fill covers the rest, and blending less keeps long lists cheap.
    const int cp = cornerPx + spreadPx;
    const int far = cp + 1;
    const int dropPx = int(std::lround(shadow_.drop * scale));
    const int radiusPx = int(std::ceil(radius * scale));
    const int midW = widthPx + 2 * spreadPx - 2 * cp;
    const int midH = heightPx + 2 * spreadPx - 2 * cp;
    const double left = rect.x() - spreadPx / scale;
    const double top = rect.y() - spreadPx / scale + shadow_.drop;
    const double right = left + (cp + midW) / scale;
    const double bottom = top + (cp + midH) / scale;
    // How far the shadow shows above and below the shape (it falls down).
    const int above = std::max(0, spreadPx - dropPx);
    const int below = std::min(cp, spreadPx + dropPx);
    auto blit = [&](double x, double y, const QImage& image, int sx, int sy, int sw, int sh) {
        if (sw > 0 && sh > 0) p.drawImage(QPointF(x + sx / scale, y + sy / scale), image, QRectF(sx, sy, sw, sh));
    };
    // A corner seen from its own corner: a band along the outer edge, the
    // square of the rounding, a band along the side; `vertical` is how far the
    // shadow shows past the top or bottom edge.
    auto corner = [&](double x, double y, int ox, int oy, bool mirrorX, bool mirrorY, int vertical) {
        auto part = [&](int px, int py, int pw, int ph) {
            const int sx = mirrorX ? cp - px - pw : px;
            const int sy = mirrorY ? cp - py - ph : py;
            if (pw > 0 && ph > 0) {
                p.drawImage(QPointF(x + sx / scale, y + sy / scale), art.picture, QRectF(ox + sx, oy + sy, pw, ph));
            }
        };
        const int band = std::min(cp, vertical);
        const int round = std::min(cp - band, radiusPx + 1);
        part(0, 0, cp, band);
        part(0, band, std::min(cp, spreadPx + radiusPx + 1), round);
        part(0, band + round, spreadPx, cp - band - round);
    };
    corner(left, top, 0, 0, false, false, above);
    corner(right, top, far, 0, true, false, above);
    corner(left, bottom, 0, far, false, true, below);
    corner(right, bottom, far, far, true, true, below);
    for (int done = 0; done < midW; done += kPaneShadowStripPx) {
        const int run = std::min(kPaneShadowStripPx, midW - done);
        const double x = left + (cp + done) / scale;
        blit(x, top, art.strips[0], 0, 0, run, above);
        blit(x, bottom, art.strips[1], 0, cp - below, run, below);
    }
    for (int done = 0; done < midH; done += kPaneShadowStripPx) {
        const int run = std::min(kPaneShadowStripPx, midH - done);
        const double y = top + (cp + done) / scale;
        blit(left, y, art.strips[2], 0, 0, spreadPx, run);
        blit(right, y, art.strips[3], cp - spreadPx, 0, spreadPx, run);
    }
    p.restore();
}

void PaneMaterial::paintFill(QPainter& p, const QRectF& rect, const QColor& fill) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape_.path(rect), fill);
    p.restore();
}

void PaneMaterial::paintRim(QPainter& p, const QRectF& rect) const {
    if (!rimmed_ || rect.isEmpty()) return;
    const QColor ink = QColor::fromRgbF(0, 0, 0, float(kRimOpacity));
    const double scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const double radius = paneCornerRadius(shape_, rect.size());
    const int cornerPx = int(std::ceil(radius * scale));
    const int lineFrame = std::max(1, int(std::lround(kRimWidth * scale)));
    const bool pieces = shape_.kind != OSFeedbackShape::Kind::circle && cornerPx >= lineFrame &&
                        rect.width() * scale >= 2 * cornerPx && rect.height() * scale >= 2 * cornerPx;
    p.save();
    if (!pieces) {
        // The ring between the outline and the outline inset by the line
        // width: the pixels of a stroke on the inner side.
        OSFeedbackShape inner = shape_;
        inner.radius = std::max(0.0, shape_.radius - kRimWidth);
        QPainterPath ring = shape_.path(rect);
        ring.addPath(inner.path(rect.adjusted(kRimWidth, kRimWidth, -kRimWidth, -kRimWidth)));
        ring.setFillRule(Qt::OddEvenFill);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(ring, ink);
        p.restore();
        return;
    }
    // Translucent curves are slow to fill, so the four rounded corners come
    // from one ring drawn once, and the straight runs are plain lines.
    const PaneShadowKey key{100 + int(OSFeedbackShape::Kind::rounded),
                            int(std::lround(radius * scale)),
                            0,
                            0,
                            int(std::lround(scale * 100)),
                            0,
                            0};
    const PaneShadowArt& art = cachedPaneShadow(key, [&] {
        const int side = 2 * cornerPx + 2;
        PaneShadowArt made;
        made.picture = QImage(QSize(side, side), QImage::Format_ARGB32_Premultiplied);
        made.picture.fill(Qt::transparent);
        QPainter rp(&made.picture);
        rp.setRenderHint(QPainter::Antialiasing);
        const QRectF whole(0, 0, side, side);
        const double line = kRimWidth * scale;
        QPainterPath ring = OSFeedbackShape::rounded(radius * scale).path(whole);
        ring.addPath(OSFeedbackShape::rounded(std::max(0.0, radius * scale - line))
                         .path(whole.adjusted(line, line, -line, -line)));
        ring.setFillRule(Qt::OddEvenFill);
        rp.fillPath(ring, ink);
        rp.end();
        made.picture.setDevicePixelRatio(scale);
        // Tall translucent rectangles fill slowly; an upright run is laid
        // from a tile instead.
        made.strips[2] = QImage(QSize(lineFrame, kPaneShadowStripPx), QImage::Format_ARGB32_Premultiplied);
        made.strips[2].fill(ink);
        made.strips[2].setDevicePixelRatio(scale);
        return made;
    });
    p.setRenderHint(QPainter::Antialiasing, false);
    const int side = 2 * cornerPx + 2;
    const double c = cornerPx / scale;
    const double far = (side - cornerPx);
    p.drawImage(rect.topLeft(), art.picture, QRectF(0, 0, cornerPx, cornerPx));
    p.drawImage(QPointF(rect.right() - c, rect.top()), art.picture, QRectF(far, 0, cornerPx, cornerPx));
    p.drawImage(QPointF(rect.left(), rect.bottom() - c), art.picture, QRectF(0, far, cornerPx, cornerPx));
    p.drawImage(QPointF(rect.right() - c, rect.bottom() - c), art.picture, QRectF(far, far, cornerPx, cornerPx));
    const double w = kRimWidth;
    const double runW = rect.width() - 2 * c;
    const double runH = rect.height() - 2 * c;
    if (runW > 0) {
        p.fillRect(QRectF(rect.left() + c, rect.top(), runW, w), ink);
        p.fillRect(QRectF(rect.left() + c, rect.bottom() - w, runW, w), ink);
    }
    const int runHPx = int(std::lround(runH * scale));
    for (int done = 0; done < runHPx; done += kPaneShadowStripPx) {
        const int run = std::min(kPaneShadowStripPx, runHPx - done);
        const double y = rect.top() + c + done / scale;
        p.drawImage(QPointF(rect.left(), y), art.strips[2], QRectF(0, 0, lineFrame, run));
        p.drawImage(QPointF(rect.right() - w, y), art.strips[2], QRectF(0, 0, lineFrame, run));
    }
    p.restore();
}

std::size_t PaneMaterial::cachedShadows() { return paneShadowCache().size(); }
void PaneMaterial::clearShadowCache() { paneShadowCache().clear(); }

namespace {

// Draws the rim over the content; clicks pass through to the content.
class PaneRimLayer : public QWidget {
public:
    PaneRimLayer(const PaneMaterial& material, QWidget* pane) : QWidget(pane), material_(material) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        material_.paintRim(p, QRectF(rect()));
    }

private:
    const PaneMaterial& material_;
};

// Draws the shadow of a pane in the pane's parent, right under the pane.
class PaneShadowLayer : public QWidget {
public:
    PaneShadowLayer(const PaneMaterial& material, QWidget* pane)
        : QWidget(pane->parentWidget()), material_(material), pane_(pane) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    void follow() {
        const QMarginsF reach = PaneMaterial::shadowReach();
        const QMargins whole(int(std::ceil(reach.left())), int(std::ceil(reach.top())), int(std::ceil(reach.right())),
                             int(std::ceil(reach.bottom())));
        setGeometry(pane_->geometry().marginsAdded(whole));
        paneOffset_ = QPoint(whole.left(), whole.top());
        stackUnder(pane_);
        setVisible(pane_->isVisible());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        material_.paintShadow(p, QRectF(QPointF(paneOffset_), QSizeF(pane_->size())));
    }

private:
    const PaneMaterial& material_;
    QWidget* pane_;
    QPoint paneOffset_;
};

}  // namespace

PaneMaterialFrame::PaneMaterialFrame(QWidget* content, const PaneMaterial& material, QWidget* parent)
    : QWidget(parent), material_(material) {
    rim_ = new PaneRimLayer(material_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setContent(content);
    connect(&OSAppearance::shared(), &OSAppearance::changed, this, [this] {
        update();
        if (shadow_) shadow_->update();
    });
    followWithShadow();
}

PaneMaterialFrame::~PaneMaterialFrame() { delete shadow_.data(); }

void PaneMaterialFrame::setContent(QWidget* content) {
    if (content_ == content) return;
    delete content_;
    content_ = content;
    if (content_) layout()->addWidget(content_);
    rim_->raise();
}

void PaneMaterialFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    material_.paintFill(p, QRectF(rect()), DesignEnvironment::resolve(OS::pane(), this));
}

bool PaneMaterialFrame::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    switch (e->type()) {
        case QEvent::Resize:
            if (rim_) rim_->setGeometry(rect());
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            followWithShadow();
            break;
        case QEvent::ChildAdded:
            if (rim_) rim_->raise();
            break;
        default:
            if (e->type() == DesignEnvironment::changedEvent()) update();
            break;
    }
    return handled;
}

void PaneMaterialFrame::followWithShadow() {
    QWidget* host = parentWidget();
    if (shadow_ && shadow_->parentWidget() != host) delete shadow_.data();
    if (!host) return;
    if (!shadow_) shadow_ = new PaneShadowLayer(material_, this);
    static_cast<PaneShadowLayer*>(shadow_.data())->follow();
}

}  // namespace tavik
