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
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace tavik {
namespace {

// The blur is a Gaussian whose deviation is half the blur radius; three
// deviations hold all of it that shows.
constexpr double kPaneShadowSigma = PaneMaterial::kShadowBlur / 2;
constexpr double kPaneShadowSpread = 8;  // ceil(3 sigma), in points
// Beyond this many pictures the cache starts over: panes of one window come
// in a handful of shapes, so only odd sizes without a frame would fill it.
constexpr std::size_t kPaneShadowCacheLimit = 96;

// kind, corner radius, width, height (0, 0 for a nine-part frame), scale; all in
// device pixels or hundredths.
using PaneShadowKey = std::tuple<int, int, int, int, int>;

std::map<PaneShadowKey, QImage>& paneShadowCache() {
    static std::map<PaneShadowKey, QImage> cache;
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
QImage renderPaneShadow(const QSize& size, const QRectF& shapeRect, const OSFeedbackShape& shape, double sigmaPx) {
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
            const int alpha =
                std::clamp(int(std::lround(a[std::size_t(y) * w + x] * PaneMaterial::kShadowOpacity * 255)), 0, 255);
            line[x] = qRgba(0, 0, 0, alpha);  // black: premultiplied is the same
        }
    }
    return out;
}

const QImage& cachedPaneShadow(const PaneShadowKey& key, const std::function<QImage()>& make) {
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
void paintWholePaneShadow(QPainter& p, const QRectF& rect, const OSFeedbackShape& shape, double scale) {
    const int spreadPx = int(std::ceil(kPaneShadowSpread * scale));
    const QSize shapePx(int(std::lround(rect.width() * scale)), int(std::lround(rect.height() * scale)));
    const PaneShadowKey key{int(shape.kind), int(std::lround(shape.radius * scale)), shapePx.width(), shapePx.height(),
                            int(std::lround(scale * 100))};
    const QImage& image = cachedPaneShadow(key, [&] {
        const QSize size(shapePx.width() + 2 * spreadPx, shapePx.height() + 2 * spreadPx);
        OSFeedbackShape scaled = shape;
        scaled.radius *= scale;
        return renderPaneShadow(size, QRectF(QPointF(spreadPx, spreadPx), QSizeF(shapePx)), scaled,
                                kPaneShadowSigma * scale);
    });
    const double spread = spreadPx / scale;
    const QRectF target(rect.x() - spread, rect.y() - spread + PaneMaterial::kShadowDrop, rect.width() + 2 * spread,
                        rect.height() + 2 * spread);
    p.drawImage(target, image, QRectF(image.rect()));
}

}  // namespace

QMarginsF PaneMaterial::shadowReach() {
    return {kPaneShadowSpread, kPaneShadowSpread - kShadowDrop, kPaneShadowSpread, kPaneShadowSpread + kShadowDrop};
}

void PaneMaterial::paintShadow(QPainter& p, const QRectF& rect, bool allowFrame) const {
    if (rect.isEmpty()) return;
    const double scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const double radius = paneCornerRadius(shape_, rect.size());
    // A corner piece reaches past the corner's curve by two spreads, so the
    // middle row and column of the picture are free of any corner.
    const int spreadPx = int(std::ceil(kPaneShadowSpread * scale));
    const int cornerPx = int(std::ceil((radius + 2 * kPaneShadowSpread) * scale));
    const bool framed = allowFrame && shape_.kind != OSFeedbackShape::Kind::circle &&
                        rect.width() * scale >= 2 * cornerPx + 1 && rect.height() * scale >= 2 * cornerPx + 1;
    if (!framed) {
        paintWholePaneShadow(p, rect, shape_, scale);
        return;
    }
    const PaneShadowKey key{int(OSFeedbackShape::Kind::rounded), int(std::lround(radius * scale)), 0, 0,
                            int(std::lround(scale * 100))};
    const QImage& image = cachedPaneShadow(key, [&] {
        const int side = 2 * cornerPx + 1;
        return renderPaneShadow(QSize(side + 2 * spreadPx, side + 2 * spreadPx), QRectF(spreadPx, spreadPx, side, side),
                                OSFeedbackShape::rounded(radius * scale), kPaneShadowSigma * scale);
    });

    // Nine parts in device pixels: corners as they are, edges stretched from
    // the middle row or column, the centre left out (under the fill).
    const double piece = (cornerPx + spreadPx) / scale;  // corner piece side
    const double spread = spreadPx / scale;
    const double midW = rect.width() - 2 * (piece - spread);
    const double midH = rect.height() - 2 * (piece - spread);
    const double left = rect.x() - spread;
    const double top = rect.y() - spread + kShadowDrop;
    const double right = left + piece + midW;
    const double bottom = top + piece + midH;
    const double src = cornerPx + spreadPx;  // first pixel after the corner piece
    const double srcFar = src + 1;
    auto part = [&](double x, double y, double w, double h, double sx, double sy, double sw, double sh) {
        p.drawImage(QRectF(x, y, w, h), image, QRectF(sx, sy, sw, sh));
    };
    const double cp = cornerPx + spreadPx;
    part(left, top, piece, piece, 0, 0, cp, cp);
    part(right, top, piece, piece, srcFar, 0, cp, cp);
    part(left, bottom, piece, piece, 0, srcFar, cp, cp);
    part(right, bottom, piece, piece, srcFar, srcFar, cp, cp);
    part(left + piece, top, midW, piece, src, 0, 1, cp);
    part(left + piece, bottom, midW, piece, src, srcFar, 1, cp);
    part(left, top + piece, piece, midH, 0, src, cp, 1);
    part(right, top + piece, piece, midH, srcFar, src, cp, 1);
}

void PaneMaterial::paintFill(QPainter& p, const QRectF& rect, const QColor& fill) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape_.path(rect), fill);
    p.restore();
}

void PaneMaterial::paintRim(QPainter& p, const QRectF& rect) const {
    if (!rimmed_) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double half = kRimWidth / 2;
    OSFeedbackShape inset = shape_;
    inset.radius = std::max(0.0, inset.radius - half);
    p.setPen(QPen(QColor::fromRgbF(0, 0, 0, float(kRimOpacity)), kRimWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(inset.path(rect.adjusted(half, half, -half, -half)));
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
