#pragma once
// Ways for card painter tests to read a face back.
//
// `TextRecorder` is a paint device that keeps the text painted on it instead
// of pixels: each run of text with its baseline's left end (in the device's
// points) and its colour. Card painters draw text through the kit, so a test
// can read which words landed where, in which ink, without recognising glyphs
// in a bitmap. The device is 72 dots per inch like a card bitmap: a font
// point is a card point.
//
// `renderFace` and `colourAt` read the pixels of a face rendered the way the
// raster cache renders it, at two pixels per point.
#include "core/board/board_model.h"
#include "ui/board/pen.h"
#include "ui/board/render_card.h"

#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointF>
#include <QTextItem>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik::test {

struct PaintedText {
    std::string text;
    QPointF baseline;
    QColor color;
};

class TextRecorder final : public QPaintDevice {
public:
    TextRecorder(int width, int height) : width_(width), height_(height), engine_(std::make_unique<Engine>(this)) {}
    ~TextRecorder() override = default;

    QPaintEngine* paintEngine() const override { return engine_.get(); }

    const std::vector<PaintedText>& texts() const { return texts_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return width_;
            case PdmHeight:
                return height_;
            case PdmWidthMM:
                return static_cast<int>(width_ * 25.4 / 72);
            case PdmHeightMM:
                return static_cast<int>(height_ * 25.4 / 72);
            case PdmNumColors:
                return 0;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 72;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(m);
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* device) : QPaintEngine(QPaintEngine::AllFeatures), device_(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            device_->texts_.push_back(
                {item.text().toStdString(), painter()->combinedTransform().map(p), painter()->pen().color()});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder* device_;
    };

    int width_, height_;
    std::unique_ptr<Engine> engine_;
    std::vector<PaintedText> texts_;
};

// The text of one paint of a face by `paint` on a card-sized recorder.
inline std::vector<PaintedText> paintedText(const std::function<void(Pen&, const Node&)>& paint, const Node& node) {
    TextRecorder device(static_cast<int>(node.w), static_cast<int>(node.h));
    {
        QPainter painter(&device);
        Pen pen(painter);
        paint(pen, node);
    }
    return device.texts();
}

// The first run of exactly this text.
inline std::optional<PaintedText> findText(const std::vector<PaintedText>& texts, const std::string& text) {
    for (const auto& t : texts)
        if (t.text == text) return t;
    return std::nullopt;
}

// A step card of the given size at the board's origin.
inline Node stepNode(std::string id, nlohmann::json data, double w, double h) {
    return Node{std::move(id), "step", 0, 0, w, h, false, std::move(data)};
}

inline constexpr double kProbeScale = 2;

// The card's face as the raster cache paints it, at two pixels per point.
inline QImage renderFace(const Node& node) {
    return renderCard(node, nullptr, kProbeScale, false, false).value_or(QImage());
}

// The pixel under card point (x, y) of a face from `renderFace`.
inline QColor colourAt(const QImage& image, double x, double y) {
    return image.pixelColor(static_cast<int>(std::floor((x + kCardMargin) * kProbeScale)),
                            static_cast<int>(std::floor((y + kCardMargin) * kProbeScale)));
}

}  // namespace tavik::test
