#include "ui/design/chip.h"

#include "ui/design/charcoal_palette.h"
#include "ui/design/design_environment.h"
#include "ui/design/number_text.h"
#include "ui/design/os.h"
#include "ui/design/startup_piece.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace tavik {

ChipLook ChipLook::of(bool on, bool hovered, std::optional<long long> n, Appearance appearance) {
    ChipLook look;
    if (n && *n >= 1) look.count = QString::number(*n);
    const QColor ink = CharcoalPalette::ink();
    look.foreground = on ? ink : (hovered ? OS::text().resolve(appearance) : OS::dim().resolve(appearance));
    QColor countOn = ink;
    countOn.setAlphaF(0.7f);
    look.countColor = on ? countOn : OS::faint().resolve(appearance);
    look.capsule = on;
    look.hoverFill = (!on && hovered) ? OS::hover() : QColor(Qt::transparent);
    look.labelSize = 12.5;
    look.labelWeight = on ? QFont::Medium : QFont::Normal;
    return look;
}

OSChip::OSChip(const QString& label, std::optional<long long> n, bool on, ChipPillGroup* pill,
               std::function<void()> tap, QWidget* parent)
    : OSButton(parent),
      label_(label),
      n_(n),
      on_(on),
      pill_(pill),
      tap_(std::move(tap)),
      countRoll_(new AnimatedValue(1, this)) {
    usePress();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
    // The chip never changes `on` itself; the caller does, from its tap.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (tap_) tap_();
    });
    connect(this, &OSButton::hoverChanged, this, [this] { update(); });
    if (on_ && pill_) pill_->chipTurnedOn(this);
}

QFont OSChip::labelFont() const { return OS::tavikText(12.5, on_ ? QFont::Medium : QFont::Normal); }

void OSChip::setLabel(const QString& label) {
    label_ = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void OSChip::setCount(std::optional<long long> n) {
    if (n_ == n) return;
    n_ = n;
    // The new number rolls in with the arrive spring, unless motion is reduced.
    countRoll_->jump(0);
    countRoll_->set(1, OSMotion::arrive());
    updateGeometry();
    update();
}

void OSChip::setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    if (pill_) {
        if (on_)
            pill_->chipTurnedOn(this);
        else
            pill_->chipTurnedOff(this);
    }
    updateGeometry();
    update();
}

QSize OSChip::sizeHint() const {
    const ChipLook look = ChipLook::of(on_, false, n_);
    const QFontMetricsF lm(labelFont());
    double w = lm.horizontalAdvance(label_);
    double h = lm.height();
    if (!look.count.isEmpty()) {
        const QFontMetricsF cm(OS::countFont());
        w += kSpacing + NumberText::width(OS::countFont(), look.count);
        h = std::max(h, cm.height());
    }
    return QSize(int(std::ceil(w + 2 * kPadX)), int(std::ceil(h + 2 * kPadY)));
}

void OSChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const ChipLook look = ChipLook::of(on_, hovering(), n_, DesignEnvironment::appearance(this));
    const QRectF r = rect();

    // The press feel: scale about the centre; fade when disabled.
    const PressLook press = pressLook(isEnabled(), false, false);
    p.setOpacity(press.opacity);
    const double s = currentScale();
    p.translate(r.center());
    p.scale(s, s);
    p.translate(-r.center());

    const double radius = r.height() / 2;
    if (look.capsule) {
        // With a group the capsule is drawn on the row's layer, so it can travel.
        if (!pill_) {
            p.setPen(Qt::NoPen);
            p.setBrush(CharcoalPalette::fillGradient());
            p.drawRoundedRect(r, radius, radius);
        }
    } else if (look.hoverFill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.hoverFill);
        p.drawRoundedRect(r, radius, radius);
    }

    const QRectF content = r.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const StartupPiece::Spec piece{false, on_ ? CharcoalPalette::ink() : DesignEnvironment::resolve(OS::text(), this),
                                   std::nullopt};
    if (StartupPiece::paintCover(p, this, content, piece)) return;

    const QFont lf = labelFont();
    const QFontMetricsF lm(lf);
    p.setFont(lf);
    p.setPen(look.foreground);
    const double labelWidth = lm.horizontalAdvance(label_);
    p.drawText(QRectF(content.left(), r.top(), labelWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
    if (!look.count.isEmpty()) {
        const QFontMetricsF cm(OS::countFont());
        const double roll = countRoll_->value();
        QColor c = look.countColor;
        c.setAlphaF(c.alphaF() * float(std::clamp(roll, 0.0, 1.0)));
        p.setPen(c);
        const double x = content.left() + labelWidth + kSpacing;
        // Counting up: the new number comes from below.
        const double dy = (1 - roll) * cm.height() * 0.6;
        NumberText::draw(p, QRectF(x, r.top() + dy, NumberText::width(OS::countFont(), look.count), r.height()),
                         OS::countFont(), look.count);
    }
}

// The layer sits under the chips of its row and paints the shared capsule.
class ChipPillGroup::Layer : public QWidget {
public:
    Layer(ChipPillGroup* group, QWidget* row) : QWidget(row), group_(group) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(row->rect());
        lower();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRectF r = group_->capsuleRect();
        if (r.isEmpty()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(CharcoalPalette::fillGradient());
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }

private:
    ChipPillGroup* group_;
};

ChipPillGroup::ChipPillGroup(QWidget* row)
    : QObject(row), row_(row), layer_(new Layer(this, row)), travel_(new AnimatedValue(1, row)) {
    row->installEventFilter(this);
    connect(travel_, &AnimatedValue::changed, layer_, [this] { layer_->update(); });
}

void ChipPillGroup::chipTurnedOn(OSChip* chip) {
    if (current_ == chip) return;
    if (current_) {
        current_->removeEventFilter(this);
        from_ = capsuleRect();
    }
    // Whether the old chip was turned off first or not, the capsule travels
    // from where it was drawn.
    const bool animate = !from_.isEmpty() && chip->isVisible() && row_ && row_->isVisible();
    current_ = chip;
    chip->installEventFilter(this);
    place(animate);
}

void ChipPillGroup::chipTurnedOff(OSChip* chip) {
    if (current_ != chip) return;
    from_ = capsuleRect();
    chip->removeEventFilter(this);
    current_ = nullptr;
    layer_->update();
}

QRectF ChipPillGroup::capsuleRect() const {
    if (!current_ || !row_) return {};
    const QRectF target(current_->mapTo(row_.data(), QPoint(0, 0)), QSizeF(current_->size()));
    const double t = travel_->value();
    if (t >= 1 || from_.isEmpty()) return target;
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QRectF(QPointF(mix(from_.left(), target.left()), mix(from_.top(), target.top())),
                  QPointF(mix(from_.right(), target.right()), mix(from_.bottom(), target.bottom())));
}

void ChipPillGroup::place(bool animate) {
    if (animate && !from_.isEmpty()) {
        travel_->jump(0);
        travel_->set(1, OSMotion::arrive());
    } else {
        from_ = {};
        travel_->jump(1);
    }
    layer_->update();
}

bool ChipPillGroup::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (watched == row_ && type == QEvent::Resize) layer_->setGeometry(row_->rect());
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide ||
        type == QEvent::LayoutRequest)
        layer_->update();
    return false;
}

}  // namespace tavik
