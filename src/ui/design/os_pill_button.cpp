#include "ui/design/os_pill_button.h"

#include "core/util/main_thread.h"
#include "ui/design/bench_spinner.h"
#include "ui/design/charcoal_palette.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

#include <atomic>
#include <cmath>
#include <memory>

namespace tavik {
namespace {

QColor mixPillColor(const QColor& a, const QColor& b, double t) {
    auto lerp = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

Appearance pillAppearance(bool dark) { return dark ? Appearance::darkAqua : Appearance::aqua; }

QFont pillFont(double size) { return OS::tavikText(size, QFont::Medium); }

}  // namespace

OSPillButton::Colors OSPillButton::colors(bool onCharcoal, bool filled, bool hovered, bool dark) {
    const Appearance look = pillAppearance(dark);
    Colors c;
    if (onCharcoal && filled) {
        c.foreground = QColor(20, 21, 22);
        c.fill = QColor::fromRgbF(0.96f, 0.96f, 0.96f);
        c.gradientFill = true;
        c.rim = Qt::transparent;
        c.tint = QColor(Qt::black);
    } else if (onCharcoal) {
        c.foreground = QColor(250, 250, 252);
        c.fill = hovered ? CharcoalPalette::white12() : CharcoalPalette::white07();
        c.rim = CharcoalPalette::white14();
    } else if (filled) {
        c.foreground = OS::floor().resolve(look);
        c.fill = OS::text().resolve(look);
        c.rim = Qt::transparent;
        c.tint = OS::floor().resolve(look);
    } else {
        c.foreground = (hovered ? OS::text() : OS::dim()).resolve(look);
        c.fill = (hovered ? OS::hoverFill() : OS::field()).resolve(look);
        c.rim = OS::fieldRim().resolve(look);
    }
    return c;
}

OSPillButton::OSPillButton(const Fields& fields, Run run, QWidget* parent)
    : OSButton(parent),
      fields_(fields),
      run_(std::move(run)),
      hover_(new AnimatedValue(0, this)),
      busyMix_(new AnimatedValue(0, this)),
      turn_(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(fields_.wide ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setHitShape(OSFeedbackShape::capsule());
    if (!fields_.label.isEmpty()) setAccessibleName(fields_.label);
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(BenchSpinner::kTurnMs);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, &OSPillButton::tap);
    connect(this, &OSButton::hoverChanged, this, [this](bool on) {
        hover_->set(on ? 1 : 0, OSMotion::reduce() ? MotionCurve::linear(0) : MotionCurve::easeOut(kMotionSeconds));
    });
    restyle();
}

OSPillButton::~OSPillButton() = default;

QString OSPillButton::accessibilityValue() const {
    if (fields_.label.isEmpty() || !busy_) return {};
    return QString::fromLatin1(kWorking);
}

double OSPillButton::contentOpacity() const { return 1 - busyMix_->value(); }
double OSPillButton::spinnerOpacity() const { return busyMix_->value(); }

QSize OSPillButton::sizeHint() const {
    const int height = int(std::ceil(fields_.height));
    if (fields_.label.isEmpty()) return {height, height};
    double row = QFontMetricsF(pillFont(fields_.fontSize)).horizontalAdvance(fields_.label);
    if (!fields_.glyph.isEmpty()) row += kItemSpacing + fields_.fontSize * kGlyphScale;
    return {int(std::ceil(row + 2 * kPadding)), height};
}

void OSPillButton::tap() {
    if (busy_) return;
    setBusy(true);
    const unsigned generation = ++generation_;
    // Called once from wherever the action finishes; the pill is looked up
    // again on the main thread, where it may have been deleted meanwhile.
    QPointer<OSPillButton> self(this);
    auto fired = std::make_shared<std::atomic_bool>(false);
    Done done = [self, generation, fired] {
        if (fired->exchange(true)) return;
        MainThread::post([self, generation] {
            if (self) self->finish(generation);
        });
    };
    if (run_) {
        run_(std::move(done));
    } else {
        done();
    }
}

void OSPillButton::finish(unsigned generation) {
    if (generation == generation_) setBusy(false);
}

void OSPillButton::setBusy(bool on) {
    if (busy_ == on) return;
    busy_ = on;
    busyMix_->set(on ? 1 : 0, OSMotion::reduce() ? MotionCurve::linear(0) : MotionCurve::easeOut(kMotionSeconds));
    if (on) {
        turn_->start();
    } else {
        turn_->stop();
    }
    if (!fields_.label.isEmpty()) setAccessibleDescription(accessibilityValue());
    restyle();
}

bool OSPillButton::onCharcoal() const { return DesignEnvironment::onCharcoal(this); }

bool OSPillButton::dark() const { return DesignEnvironment::appearance(this) != Appearance::aqua; }

void OSPillButton::restyle() {
    // Busy counts as disabled for the style (no wash) but is never dimmed;
    // only filled pills take the style's hover wash, quiet ones change fill.
    FeedbackStyle style;
    style.shape = OSFeedbackShape::capsule();
    style.hover = fields_.filled && !busy_;
    style.tint = colors(onCharcoal(), fields_.filled, false, dark()).tint;
    style.dimsDisabled = !busy_;
    useFeedback(style);
}

void OSPillButton::mousePressEvent(QMouseEvent* e) {
    if (busy_) {
        e->ignore();
        return;
    }
    OSButton::mousePressEvent(e);
}

void OSPillButton::mouseReleaseEvent(QMouseEvent* e) {
    if (busy_ && !isDown()) {
        e->ignore();
        return;
    }
    OSButton::mouseReleaseEvent(e);
}

bool OSPillButton::event(QEvent* e) {
    if (e->type() == DesignEnvironment::changedEvent()) restyle();
    return OSButton::event(e);
}

void OSPillButton::paintLabel(QPainter& p, const QRectF& r) {
    const bool charcoal = onCharcoal();
    const bool isDark = dark();
    const double t = hover_->value();
    const Colors idle = colors(charcoal, fields_.filled, false, isDark);
    const Colors lit = colors(charcoal, fields_.filled, true, isDark);
    const QColor ink = mixPillColor(idle.foreground, lit.foreground, t);
    const OSFeedbackShape capsule = OSFeedbackShape::capsule();
    const double baseOpacity = p.opacity();

    p.setPen(Qt::NoPen);
    if (idle.gradientFill) {
        p.fillPath(capsule.path(r), CharcoalPalette::whiteGradient());
    } else {
        p.fillPath(capsule.path(r), mixPillColor(idle.fill, lit.fill, t));
    }

    const double content = contentOpacity();
    if (content > 0) {
        p.setOpacity(baseOpacity * content);
        const double glyphSide = fields_.fontSize * kGlyphScale;
        const bool hasGlyph = !fields_.glyph.isEmpty();
        const QFont font = pillFont(fields_.fontSize);
        const double textWidth = fields_.label.isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(fields_.label);
        const double gap = fields_.label.isEmpty() ? 0 : kItemSpacing;
        const double row = textWidth + (hasGlyph ? glyphSide + (textWidth > 0 ? gap : 0) : 0);
        double x = r.center().x() - row / 2;
        auto drawGlyph = [&] {
            SymbolView::paint(p, fields_.glyph, glyphSide, ink,
                              QRectF(x, r.center().y() - glyphSide / 2, glyphSide, glyphSide));
            x += glyphSide + gap;
        };
        if (hasGlyph && !fields_.glyphTrails) drawGlyph();
        if (textWidth > 0) {
            p.setFont(font);
            p.setPen(ink);
            p.drawText(QRectF(x, r.top(), textWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, fields_.label);
            p.setPen(Qt::NoPen);
            x += textWidth + gap;
        }
        if (hasGlyph && fields_.glyphTrails) drawGlyph();
    }

    const double spinner = spinnerOpacity();
    if (spinner > 0) {
        p.save();
        p.setOpacity(baseOpacity * spinner);
        p.setRenderHint(QPainter::Antialiasing);
        const double line = 1.5;
        const double radius = kSpinnerSide / 2 - line / 2;
        p.translate(r.center());
        p.rotate(turn_->currentValue().toDouble());
        QPen pen(ink, line, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        const QRectF circle(-radius, -radius, 2 * radius, 2 * radius);
        arc.arcMoveTo(circle, 0);
        arc.arcTo(circle, 0, -360.0 * BenchSpinner::kArcEnd);
        p.drawPath(arc);
        p.restore();
    }

    p.setOpacity(baseOpacity);
    if (idle.rim.alpha() > 0) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(idle.rim, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(capsule.path(r.adjusted(0.5, 0.5, -0.5, -0.5)));
        p.restore();
    }
}

}  // namespace tavik
