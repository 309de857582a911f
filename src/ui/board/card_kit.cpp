#include "ui/board/card_kit.h"

#include "ui/design/display_font.h"

#include <QBrush>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace tavik {

namespace {

QColor rgb255(int r, int g, int b, double a = 1) { return rgba(r / 255.0, g / 255.0, b / 255.0, a); }

// 96 × 96 grey grain, alpha at most 6/255, from a fixed xorshift sequence so
// every card shows the same grain.
QImage makeNoiseTile() {
    constexpr int side = 96;
    QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
    if (tile.isNull()) {
        QImage clear(1, 1, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        return clear;
    }
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    auto draw = [&s] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<unsigned>(s & 0xFF);
    };
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const unsigned a = draw();
            const unsigned b = draw();
            const unsigned value = 200 + a % 56;
            const unsigned alpha = b % 7;
            const int grey = static_cast<int>(alpha * value / 255);
            row[x] = qRgba(grey, grey, grey, static_cast<int>(alpha));
        }
    }
    return tile;
}

}  // namespace

QColor rgba(double r, double g, double b, double a) {
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                            static_cast<float>(std::clamp(a, 0.0, 1.0)));
}

QColor stepNeutral(double alpha) { return rgb255(23, 24, 27, alpha); }

std::optional<QColor> stepAccent(std::string_view kind) {
    for (std::string_view k : {"message", "ask", "resource", "image", "voice", "webhook"})
        if (kind == k) return rgb255(96, 150, 255);
    if (kind == "handoff") return rgb255(240, 168, 78);
    if (kind == "untag") return rgb255(240, 100, 92);
    if (kind == "goto") return rgb255(168, 122, 255);
    return std::nullopt;
}

StepInk stepInk(std::string_view kind) {
    return StepInk{
        .plate = rgb255(255, 255, 255),
        .ink = stepNeutral(0.95),
        .dim = stepNeutral(0.52),
        .faint = stepNeutral(0.34),
        .rule = stepNeutral(0.07),
        .well = stepNeutral(0.055),
        .wellRim = stepNeutral(0.07),
        .blue = rgb255(96, 150, 255),
        .warn = rgb255(240, 133, 122),
        .good = rgb255(104, 214, 142),
        .accent = stepAccent(kind),
    };
}

const QImage& glassNoiseTile() {
    static const QImage tile = makeNoiseTile();
    return tile;
}

QFont cardFont(double size, QFont::Weight weight) {
    static std::once_flag registered;
    std::call_once(registered, [] { DisplayFont::registerFonts(); });
    QFont f(DisplayFont::systemFamily());
    // Card points are font points: the card bitmap is 72 dots per inch.
    f.setPointSizeF(size > 0 ? size : 1);
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferAntialias);
    // Unhinted, so widths scale with the size and fractional sizes hold.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void cardBase(Pen& pen, double w, double h, double radius, const QColor& bg, bool /*lightLift*/) {
    QPainter& p = pen.painter();
    // Black shadows; offsets (y up) and blurs are bitmap pixels, handed
    // over as they are, as the platform's shadows take them.
    auto shadow = [](double alpha, double dy, double blur) { return PenShadow{rgba(0, 0, 0, alpha), 0, dy, blur}; };
    const PenShadow outer = pen.lifted ? shadow(0.42, 6, 12) : shadow(0.16, 4, 10);
    const PenShadow inner = pen.lifted ? shadow(0.34, 2, 4) : shadow(0.14, 1, 2);

    p.save();
    // The soft shadow is cast by a body 2 points narrower on each side.
    pen.fillPath(pen.roundRectPath(2, 0, w - 4, h, radius), bg, outer);
    pen.fillPath(pen.roundRectPath(0, 0, w, h, radius), bg, inner);
    p.restore();

    p.save();
    p.setClipPath(Pen::corner(QRectF(1.5, 1.5, w - 3, h - 3), std::max(radius - 1.5, 2.0)), Qt::IntersectClip);
    pen.vGradient(0, 0, w, h, {{0, rgba(1, 1, 1, 0.05)}, {0.5, rgba(1, 1, 1, 0.008)}, {1, rgba(1, 1, 1, 0)}});
    p.save();
    p.setOpacity(0.5);
    // Tiles of 96 × 96 points from the card's origin.
    p.setBrushOrigin(0, 0);
    p.fillRect(QRectF(0, 0, w, h), QBrush(glassNoiseTile()));
    p.restore();
    p.restore();

    static const QColor highlight = rgba(1, 1, 1, 0.07);
    pen.line(0.7 * radius + 1, 1.5, w - 0.7 * radius - 1, 1.5, highlight, 1);
}

}  // namespace tavik
