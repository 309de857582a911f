#include "ui/leads/reply_pill.h"

#include "ui/design/bench_spinner.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbol_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace tavik {

ReplyPill::ReplyPill(QString label, std::function<void()> tap, QWidget* parent)
    : OSButton(parent), label_(std::move(label)), spinner_(new BenchSpinner(this)) {
    useFeedback({OSFeedbackShape::capsule(), false, std::nullopt, true});
    setHitShape(OSFeedbackShape::capsule());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Preview ") + label_);
    setToolTip(QStringLiteral("Preview a suggested reply. Nothing is sent."));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    spinner_->hide();
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] { tap(); });
    connect(this, &OSButton::hoverChanged, this, [this](bool) { update(); });
}

QLinearGradient ReplyPill::charcoal(const QRectF& box) {
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, QColor(48, 50, 54));
    g.setColorAt(1, QColor(20, 21, 22));
    return g;
}

QColor ReplyPill::ink() { return QColor(250, 250, 252); }

QFont ReplyPill::font() { return OS::tavikText(12, QFont::Medium); }

void ReplyPill::setState(bool selected, bool working, bool warn) {
    if (selected == selected_ && working == working_ && warn == warn_) return;
    selected_ = selected;
    working_ = working;
    warn_ = warn;
    setAccessibleDescription(selected_ ? QStringLiteral("Selected") : QString());
    // On the charcoal of a selected chip the spinner turns in the light ink of the dark look.
    DesignEnvironment::setAppearance(spinner_, selected_ ? Appearance::darkAqua : Appearance::aqua);
    spinner_->setVisible(working_);
    updateGeometry();
    placeSpinner();
    update();
}

QString ReplyPill::shownText() const { return working_ ? QString::fromUtf8(kDrafting) : label_; }
QString ReplyPill::glyph() const {
    return warn_ ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("sparkles");
}

QSize ReplyPill::sizeHint() const {
    const QFontMetricsF fm(font());
    // The width fits the wider of the two texts, so the chip keeps its size while it drafts.
    const double text = std::max(fm.horizontalAdvance(label_), fm.horizontalAdvance(QString::fromUtf8(kDrafting)));
    return {int(std::ceil(kPadding * 2 + kSlot + kSpacing + text)), int(kHeight)};
}

void ReplyPill::resizeEvent(QResizeEvent* e) {
    OSButton::resizeEvent(e);
    placeSpinner();
}

void ReplyPill::placeSpinner() {
    const QSize s = spinner_->sizeHint();
    spinner_->setGeometry(int(kPadding + (kSlot - s.width()) / 2), (height() - s.height()) / 2, s.width(), s.height());
}

void ReplyPill::paintEvent(QPaintEvent* e) {
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // While the workspace reveal covers it, the chip is one placeholder shape.
        if (StartupPiece::paintCover(p, this, rect(), {true, OS::text().light, std::nullopt})) return;
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        if (selected_) {
            p.fillPath(capsule, charcoal(r));
        } else {
            p.fillPath(capsule, Qt::white);
            if (hovering()) p.fillPath(capsule, QColor::fromRgbF(0, 0, 0, 0.0248f));
            p.setPen(QPen(DesignEnvironment::resolve(OS::rule(), this), 1));
            p.drawPath(capsule);
        }
    }
    OSButton::paintEvent(e);
}

void ReplyPill::paintLabel(QPainter& p, const QRectF& rect) {
    const QColor color = selected_ ? ink() : DesignEnvironment::resolve(OS::dim(), this);
    const QRectF slot(rect.left() + kPadding, rect.center().y() - kSlot / 2, kSlot, kSlot);
    if (!working_) SymbolView::paint(p, glyph(), 11, color, slot);
    p.setFont(font());
    p.setPen(color);
    const QRectF text(slot.right() + kSpacing, rect.top(), rect.right() - slot.right() - kSpacing - kPadding,
                      rect.height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace tavik
