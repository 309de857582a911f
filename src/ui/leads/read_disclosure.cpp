#include "ui/leads/read_disclosure.h"

#include "ui/design/animated_value.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbol_view.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavik {

// ---- TavikReadRevealLayout --------------------------------------------------

TavikReadRevealLayout::TavikReadRevealLayout(double progress, QWidget* parent) : QWidget(parent), progress_(progress) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TavikReadRevealLayout::setContent(QWidget* content) {
    if (content_ == content) return;
    if (content_) {
        content_->removeEventFilter(this);
        delete content_;
    }
    content_ = content;
    if (content_) {
        content_->setParent(this);
        content_->installEventFilter(this);
        content_->show();
    }
    place();
    updateGeometry();
}

double TavikReadRevealLayout::clampedProgress(double progress) {
    if (std::isnan(progress) || progress < 0) return 0;
    return std::min(progress, 1.0);
}

int TavikReadRevealLayout::revealedHeight(int full, double progress) {
    return static_cast<int>(std::ceil(std::max(full, 0) * clampedProgress(progress)));
}

void TavikReadRevealLayout::setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    updateGeometry();
}

int TavikReadRevealLayout::contentHeight(int width) const {
    if (!content_) return 0;
    if (content_->hasHeightForWidth()) return std::max(content_->heightForWidth(width), 0);
    return std::max(content_->sizeHint().height(), 0);
}

QSize TavikReadRevealLayout::sizeHint() const {
    if (!content_) return {0, 0};
    const int w = content_->sizeHint().width();
    return {w, revealedHeight(contentHeight(w), progress_)};
}

QSize TavikReadRevealLayout::minimumSizeHint() const {
    if (!content_) return {0, 0};
    return {content_->minimumSizeHint().width(), 0};
}

int TavikReadRevealLayout::heightForWidth(int width) const {
    if (!content_) return 0;
    return revealedHeight(contentHeight(width), progress_);
}

void TavikReadRevealLayout::place() {
    if (!content_) return;
    // Full width, full height from the top: the clip of this widget's frame
    // cuts whatever lies below the revealed fraction.
    content_->setGeometry(0, 0, width(), contentHeight(width()));
}

void TavikReadRevealLayout::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place();
}

bool TavikReadRevealLayout::event(QEvent* e) {
    if (e->type() == QEvent::LayoutRequest) place();
    return QWidget::event(e);
}

bool TavikReadRevealLayout::eventFilter(QObject* watched, QEvent* e) {
    // The content grew or shrank (a text changed, a row came or went): the
    // reveal measures again and tells its own container.
    if (watched == content_ && e->type() == QEvent::LayoutRequest) {
        place();
        updateGeometry();
    }
    return QWidget::eventFilter(watched, e);
}

// ---- TavikReadDisclosure ----------------------------------------------------

namespace {

constexpr double kHeadInset = 10;
constexpr double kHeadIconFrame = 24;
constexpr double kHeadIconSize = 16;
constexpr double kHeadGap = 9;
constexpr double kHeadSpacerMin = 4;
constexpr double kHeadChevronPoints = 9;
constexpr double kHeadChevronWidth = 16;
constexpr double kHeadChevronHeight = 24;
constexpr double kHeadCapsuleH = 7;
constexpr double kHeadCapsuleV = 3;
constexpr double kHeadCapsuleWash = 0.07;

QFont headerTitleFont() { return DisplayFont::systemFont(13, QFont::Medium); }
QFont headerDetailFont() { return DisplayFont::systemFont(11, QFont::Medium); }

}  // namespace

TavikReadDisclosure::TavikReadDisclosure(const QString& title, LeadPanelMark mark, const QString& detail,
                                         const QColor& detailInk, const QColor& fill, bool isExpanded,
                                         std::function<void()> toggle, QWidget* content, QWidget* parent)
    : QWidget(parent),
      title_(title),
      mark_(mark),
      detail_(detail),
      detailInk_(detailInk),
      fill_(fill),
      expanded_(isExpanded),
      toggle_(std::move(toggle)),
      header_(new OSButton(this)),
      reveal_(new TavikReadRevealLayout(isExpanded ? 1 : 0, this)),
      content_(content),
      progress_(new AnimatedValue(isExpanded ? 1 : 0, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_->useFeedback({OSFeedbackShape::rounded(13), true, DesignEnvironment::resolve(OS::text(), this), true});
    header_->setMinimumHeight(kHeaderMinHeight);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setFixedHeight(kHeaderMinHeight);
    header_->setAccessibleName(title_);
    header_->setAccessibleDescription(accessibleValue());
    header_->setLabelPainter([this](QPainter& p, const QRectF& r) { paintHeader(p, r); });
    connect(header_, &QAbstractButton::clicked, this, [this] {
        if (toggle_) toggle_();
    });
    column->addWidget(header_);

    auto* padded = new QWidget;
    auto* pad = new QVBoxLayout(padded);
    pad->setContentsMargins(kContentLeading, kContentTop, kContentTrailing, kContentBottom);
    pad->setSpacing(0);
    if (content_) pad->addWidget(content_);
    reveal_->setContent(padded);
    column->addWidget(reveal_);

    // Folded content stays built and measured but takes no presses and is
    // out of the screen reader's reach.
    padded->setVisible(isExpanded);
    connect(progress_, &AnimatedValue::changed, this, [this](double v) { applyProgress(v); });
    connect(progress_, &AnimatedValue::finished, this, [this] { applyProgress(progress_->value()); });
}

double TavikReadDisclosure::chevronTurn() const { return TavikReadRevealLayout::clampedProgress(progress_->value()); }

QString TavikReadDisclosure::accessibleValue() const {
    return expanded_ ? QStringLiteral("Expanded") : QStringLiteral("Collapsed");
}

void TavikReadDisclosure::setExpanded(bool expanded) { setExpanded(expanded, MotionCurve{}); }

void TavikReadDisclosure::setExpanded(bool expanded, const MotionCurve& curve) {
    if (expanded == expanded_ && progress_->target() == (expanded ? 1.0 : 0.0)) return;
    expanded_ = expanded;
    header_->setAccessibleDescription(accessibleValue());
    if (expanded) reveal_->content()->setVisible(true);
    if (curve.instant())
        progress_->jump(expanded ? 1 : 0);
    else
        progress_->set(expanded ? 1 : 0, curve);
    applyProgress(progress_->value());
}

void TavikReadDisclosure::setDetail(const QString& detail, const QColor& ink) {
    detail_ = detail;
    detailInk_ = ink;
    header_->update();
}

void TavikReadDisclosure::applyProgress(double v) {
    const double progress = TavikReadRevealLayout::clampedProgress(v);
    reveal_->setProgress(progress);
    QWidget* padded = reveal_->content();
    // The opacity follows the reveal; the effect lives only while it is
    // between the two ends, so a settled card draws without one.
    if (progress > 0 && progress < 1) {
        if (!fade_) {
            fade_ = new QGraphicsOpacityEffect(reveal_);
            reveal_->setGraphicsEffect(fade_);
        }
        fade_->setOpacity(progress);
    } else if (fade_) {
        reveal_->setGraphicsEffect(nullptr);
        fade_ = nullptr;
    }
    if (!expanded_ && progress <= 0 && padded) padded->setVisible(false);
    header_->update();
}

void TavikReadDisclosure::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(shape, fill_);
}

TavikReadDisclosure::HeaderFit TavikReadDisclosure::headerFit(double rowWidth, const QString& title,
                                                              const QString& detail) {
    // Title and detail share what the icon, the chevron, the gaps and the
    // spacer's minimum leave; the capsule gives way first, the title is cut
    // only once the capsule is down to its padding.
    const bool hasDetail = !detail.isEmpty();
    const double fixed = 2 * kHeadInset + kHeadIconFrame + kHeadGap + kHeadGap + kHeadSpacerMin + kHeadGap +
                         (hasDetail ? kHeadGap : 0) + kHeadChevronWidth;
    const double room = std::max(0.0, rowWidth - fixed);
    HeaderFit fit;
    fit.titleIdeal = QFontMetricsF(headerTitleFont()).horizontalAdvance(title);
    fit.capsuleIdeal = hasDetail ? QFontMetricsF(headerDetailFont()).horizontalAdvance(detail) + 2 * kHeadCapsuleH : 0;
    fit.title = fit.titleIdeal;
    fit.capsule = fit.capsuleIdeal;
    if (fit.titleIdeal + fit.capsuleIdeal > room) {
        const double minCapsule = hasDetail ? 2 * kHeadCapsuleH : 0;
        fit.capsule = std::max(minCapsule, room - fit.titleIdeal);
        fit.title = std::max(0.0, room - fit.capsule);
    }
    return fit;
}

void TavikReadDisclosure::paintHeader(QPainter& p, const QRectF& bounds) {
    const QColor text = DesignEnvironment::resolve(OS::text(), this);
    const QColor dim = DesignEnvironment::resolve(OS::dim(), this);
    const QRectF r = bounds.adjusted(kHeadInset, 0, -kHeadInset, 0);
    if (StartupPiece::paintCover(p, header_, r, {false, text, std::nullopt})) return;

    p.save();
    LeadPanelIcon::paint(p, mark_, kHeadIconSize,
                         QRectF(r.left(), r.center().y() - kHeadIconFrame / 2, kHeadIconFrame, kHeadIconFrame), dim);

    // The chevron at the trailing end, turned a quarter while unfolded.
    const QRectF chevron(r.right() - kHeadChevronWidth, r.center().y() - kHeadChevronHeight / 2, kHeadChevronWidth,
                         kHeadChevronHeight);
    p.save();
    p.translate(chevron.center());
    p.rotate(90.0 * chevronTurn());
    p.translate(-chevron.center());
    SymbolView::paint(p, QStringLiteral("chevron.right"), kHeadChevronPoints, dim, chevron);
    p.restore();

    const double titleLeft = r.left() + kHeadIconFrame + kHeadGap;
    const HeaderFit fit = headerFit(bounds.width(), title_, detail_);
    const double titleWidth = fit.title;
    const double capsule = fit.capsule;
    const bool hasDetail = !detail_.isEmpty();
    const QFontMetricsF tm(headerTitleFont());
    const QFontMetricsF dm(headerDetailFont());

    p.setFont(headerTitleFont());
    p.setPen(text);
    p.drawText(QRectF(titleLeft, r.top(), titleWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(title_, Qt::ElideRight, titleWidth));

    if (hasDetail) {
        const double h = dm.height() + 2 * kHeadCapsuleV;
        const QRectF pill(chevron.left() - kHeadGap - capsule, r.center().y() - h / 2, capsule, h);
        QColor wash = detailInk_;
        wash.setAlphaF(wash.alphaF() * float(kHeadCapsuleWash));
        QPainterPath path;
        path.addRoundedRect(pill, h / 2, h / 2);
        p.fillPath(path, wash);
        p.setFont(headerDetailFont());
        p.setPen(detailInk_);
        const QRectF inner = pill.adjusted(kHeadCapsuleH, 0, -kHeadCapsuleH, 0);
        p.drawText(inner, Qt::AlignCenter, dm.elidedText(detail_, Qt::ElideRight, inner.width()));
    }
    p.restore();
}

}  // namespace tavik
