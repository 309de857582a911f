#include "ui/leads/assignment_pieces.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"
#include "ui/design/tinted_label.h"
#include "ui/messaging/stage_color.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tavik {

QFont assignmentFont(double size, QFont::Weight weight) { return OS::tavikText(size, weight); }

QColor assignmentToken(const DynamicColor& color, const QWidget* w) { return DesignEnvironment::resolve(color, w); }
QColor good(const QWidget* w) { return StageColor::of(StageTone::good, w); }
QColor warn(const QWidget* w) { return StageColor::of(StageTone::warn, w); }

AssignmentGroup::AssignmentGroup(const QString& title, const QString& subtitle, QWidget* parent)
    : RoundedSurface(
          kRadius, [](const QWidget* w) { return assignmentToken(OS::floor(), w); }, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(18);
    auto* heading = new QVBoxLayout();
    heading->setSpacing(5);
    title_ = tintedLabel(title, assignmentFont(15, QFont::DemiBold), DesignEnvironment::resolve(OS::text(), this));
    heading->addWidget(title_);
    if (!subtitle.isEmpty()) {
        auto* sub = tintedLabel(subtitle, assignmentFont(12), DesignEnvironment::resolve(OS::dim(), this));
        sub->setWordWrap(true);
        heading->addWidget(sub);
    }
    column->addLayout(heading);
    content_ = new QVBoxLayout();
    content_->setSpacing(12);
    column->addLayout(content_);
}

AssignmentButton::AssignmentButton(Face face, OSFeedbackShape shape, QWidget* parent)
    : OSButton(parent), face_(std::move(face)), shape_(shape) {
    useFeedback({.shape = shape, .hover = true, .tint = std::nullopt, .dimsDisabled = true});
    setAccessibleName(face_.text);
    setCursor(Qt::PointingHandCursor);
}

void AssignmentButton::setFace(Face face) {
    face_ = std::move(face);
    setAccessibleName(face_.text);
    updateGeometry();
    update();
}

QSize AssignmentButton::sizeHint() const {
    const QFontMetricsF m(face_.font);
    const double glyph = face_.glyph.isEmpty() ? 0 : (face_.glyphPoints > 0 ? face_.glyphPoints : m.height() * 0.8);
    const double gap = (!face_.glyph.isEmpty() && !face_.text.isEmpty()) ? 5 : 0;
    const double w = glyph + gap + m.horizontalAdvance(face_.text) + face_.pad.left() + face_.pad.right();
    const double h = std::max(glyph, m.height()) + face_.pad.top() + face_.pad.bottom();
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void AssignmentButton::paintLabel(QPainter& p, const QRectF& r) {
    if (face_.fill) {
        p.save();
        p.setPen(Qt::NoPen);
        p.fillPath(shape_.path(r), face_.fill(this));
        p.restore();
    }
    const QColor color = face_.ink ? face_.ink(this) : DesignEnvironment::resolve(OS::text(), this);
    const QFontMetricsF m(face_.font);
    const double glyph = face_.glyph.isEmpty() ? 0 : (face_.glyphPoints > 0 ? face_.glyphPoints : m.height() * 0.8);
    const double gap = (!face_.glyph.isEmpty() && !face_.text.isEmpty()) ? 5 : 0;
    const double width = glyph + gap + m.horizontalAdvance(face_.text);
    // Centred in the whole button, so a button wider than its label keeps it in the middle.
    const double left = r.left() + std::max<double>(face_.pad.left(), (r.width() - width) / 2);
    if (glyph > 0)
        SymbolView::paint(p, face_.glyph, glyph, color, QRectF(left, r.center().y() - glyph / 2, glyph, glyph));
    if (!face_.text.isEmpty()) {
        p.setFont(face_.font);
        p.setPen(color);
        p.drawText(QRectF(left + glyph + gap, r.top(), r.right() - left - glyph - gap, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, face_.text);
    }
}

AssignmentDisclosure::AssignmentDisclosure(const QString& title, int spacing, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new AssignmentButton({.glyph = QStringLiteral("chevron.right"),
                                    .text = title,
                                    .font = assignmentFont(13),
                                    .ink = [](const QWidget* w) { return DesignEnvironment::resolve(OS::text(), w); },
                                    .fill = {},
                                    .pad = QMargins(4, 4, 8, 4),
                                    .glyphPoints = 10},
                                   OSFeedbackShape::rounded(8), this);
    connect(header_, &QAbstractButton::clicked, this, [this] { toggle(); });
    column->addWidget(header_, 0, Qt::AlignLeft);
    body_ = new QWidget(this);
    content_ = new QVBoxLayout(body_);
    content_->setContentsMargins(0, 12, 0, 0);
    content_->setSpacing(spacing);
    column->addWidget(body_);
    body_->setVisible(false);
}

void AssignmentDisclosure::setExpanded(bool on) {
    expanded_ = on;
    body_->setVisible(on);
    AssignmentButton::Face face = header_->face();
    face.glyph = on ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    header_->setFace(face);
}

QWidget* symbolLine(const QString& glyph, const QString& text, const QFont& font, const QColor& color, QWidget* parent,
                    bool wraps) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* symbol = new SymbolView(glyph, QFontMetricsF(font).height() * 0.8, color, line);
    row->addWidget(symbol, 0, wraps ? Qt::AlignTop : Qt::AlignVCenter);
    auto* label = tintedLabel(text, font, color, line);
    label->setWordWrap(wraps);
    row->addWidget(label, 1);
    line->setAccessibleName(text);
    return line;
}

}  // namespace tavik
