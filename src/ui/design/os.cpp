#include "ui/design/os.h"

#include "core/util/money.h"
#include "core/util/stable_hash.h"
#include "ui/design/display_font.h"

#include <QByteArray>

namespace tavik {

namespace {

QColor rgb(int r, int g, int b, double a = 1.0) {
    QColor c(r, g, b);
    c.setAlphaF(static_cast<float>(a));
    return c;
}

QColor unit(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b), 1.0f); }

QColor black(double a) { return rgb(0, 0, 0, a); }
QColor white(double a) { return rgb(255, 255, 255, a); }

// One process-wide light flag; nothing changes it.
constexpr bool kLight = true;

}  // namespace

bool OS::isLight() { return kLight; }

DynamicColor OS::paper() { return dyn(rgb(255, 255, 255), rgb(25, 25, 31)); }
DynamicColor OS::text() { return dyn(rgb(14, 15, 17), rgb(242, 242, 245)); }
DynamicColor OS::dim() { return dyn(rgb(104, 106, 112), rgb(160, 160, 166)); }
DynamicColor OS::faint() { return dyn(rgb(150, 152, 158), rgb(102, 102, 110)); }
DynamicColor OS::floor() { return dyn(pearl(), rgb(16, 16, 20)); }
DynamicColor OS::field() { return dyn(black(0.038), rgb(31, 31, 38)); }
DynamicColor OS::fieldRim() { return dyn(black(0.085), QColor(Qt::transparent)); }
DynamicColor OS::card() { return dyn(rgb(245, 245, 248), rgb(25, 25, 31)); }
DynamicColor OS::well() { return dyn(black(0.055), black(0.34)); }
DynamicColor OS::hoverFill() { return dyn(rgb(239, 239, 242), rgb(38, 38, 46)); }
DynamicColor OS::rule() { return dyn(rgb(222, 222, 226), rgb(42, 42, 50)); }
DynamicColor OS::pane() { return dyn(rgb(255, 255, 255), rgb(20, 20, 25)); }
DynamicColor OS::live() { return dyn(rgb(52, 211, 133), rgb(74, 222, 128)); }

QColor OS::accent() { return tint(2, 1); }
QColor OS::accentDim() { return tint(1, 1); }
QColor OS::accentBright() { return tint(3, 1); }
// 0.62 tones every lift down for the light look.
QColor OS::lift(double strength) { return black(0.62 * strength); }
QColor OS::hover() { return lift(0.04); }
QColor OS::hairline() { return lift(0.055); }

QColor OS::tint(int step, double opacity) {
    switch (step) {
        case 0:
            return rgb(160, 163, 170, opacity);
        case 1:
            return rgb(96, 99, 106, opacity);
        case 2:
            return rgb(30, 31, 34, opacity);
        case 3:
            return rgb(14, 15, 17, opacity);
        case 4:
            return rgb(176, 76, 66, opacity);
        case 5:
            return rgb(120, 123, 130, opacity);
        default:
            return rgb(48, 50, 54, opacity);
    }
}

QColor OS::pearl() { return rgb(242, 242, 247); }
QColor OS::caret() { return rgb(84, 97, 116); }
QColor OS::inputText() { return black(0.88); }
QColor OS::violet() { return unit(0.55, 0.40, 0.95); }
QColor OS::amber() { return unit(0.95, 0.55, 0.15); }
QColor OS::blue() { return unit(0.20, 0.55, 0.95); }
QColor OS::green() { return unit(0.13, 0.70, 0.42); }
QColor OS::chartBlue() { return unit(0.20, 0.50, 0.95); }
QColor OS::chartSky() { return unit(0.35, 0.70, 0.95); }
// The desktop's standard red in the light look.
QColor OS::recordRed() { return rgb(255, 59, 48); }
QColor OS::night() { return rgb(24, 24, 28); }
QColor OS::onNightText() { return white(0.92); }
QColor OS::onNightDim() { return white(0.62); }
QColor OS::onNightFill() { return white(0.10); }
QColor OS::onNightRule() { return white(0.07); }

QFont OS::tavikText(double size, QFont::Weight weight) { return DisplayFont::systemFont(size, weight); }

QFont OS::tavikNumber(double size, QFont::Weight weight) { return DisplayFont::numberFont(size, weight); }

QFont OS::tavikDisplay(double size, QFont::Weight weight) { return DisplayFont::font(DisplayFont::name(weight), size); }

QFont OS::tavikCode(double size) { return DisplayFont::codeFont(size); }

// Function-local statics: created once, on first use, safely from any thread.
const QFont& OS::titleFont() {
    static const QFont f = tavikDisplay(24, QFont::DemiBold);
    return f;
}
const QFont& OS::headFont() {
    static const QFont f = tavikText(16, QFont::Medium);
    return f;
}
const QFont& OS::bodyFont() {
    static const QFont f = tavikText(14, QFont::Normal);
    return f;
}
const QFont& OS::rowFont() {
    static const QFont f = tavikText(14, QFont::Normal);
    return f;
}
const QFont& OS::metaFont() {
    static const QFont f = tavikText(12, QFont::Normal);
    return f;
}
const QFont& OS::chipFont() {
    static const QFont f = tavikText(11.5, QFont::DemiBold);
    return f;
}
const QFont& OS::countFont() {
    static const QFont f = tavikNumber(11.5, QFont::DemiBold);
    return f;
}
const QFont& OS::captionFont() {
    static const QFont f = tavikText(10, QFont::DemiBold);
    return f;
}

QString OS::money(std::int64_t cents) { return QString::fromStdString(tavik::money(cents)); }

std::uint64_t OS::stableHash(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return tavik::stableHash(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

}  // namespace tavik
