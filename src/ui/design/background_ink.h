#pragma once
// How text drawn over a picture stays readable: light or dark ink, a halo
// where the picture is busy under the text, and the strength of a veil laid
// between picture and text. Measured from the brightness of one region of
// the picture, at a small fixed size whatever the picture's own.
#include <QRectF>
#include <QString>

class QImage;

namespace tavik {

class BackgroundInk {
public:
    struct Reading {
        QString ink = "light";  // "dark" or "light"
        bool halo = false;
        double scrim = 0;      // veil opacity, 0 to 0.85
        double luminance = 0;  // mean brightness of the region, 0 to 1
        double variance = 0;   // of the brightness over the region
        bool operator==(const Reading&) const = default;
    };

    // The size the picture is measured at.
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 96;

    // `region` is in unit coordinates of the picture (0 to 1, from the top
    // left); its bounds are held to the picture. The default reading when
    // nothing can be measured.
    static Reading read(const QImage& image, const QRectF& region);
};

}  // namespace tavik
