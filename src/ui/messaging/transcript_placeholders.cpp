#include "ui/messaging/transcript_placeholders.h"

#include "core/messaging/instagram_link.h"
#include "core/messaging/stage_tone.h"
#include "core/messaging/window_clock.h"
#include "core/platform/time_format.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbol_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavik {
namespace {

constexpr double kReceiptGlyph = 8;
constexpr double kReceiptSpacing = 3;
constexpr double kWindowSpacing = 5;
constexpr double kWindowBottom = 10;

bool placeholderLight(const QWidget* w) { return DesignEnvironment::appearance(w) == Appearance::aqua; }

QColor receiptTone(StageTone tone, bool light) {
    const auto rgb = StageToneColors::color(tone, light);
    return QColor(rgb.r, rgb.g, rgb.b);
}

QFont receiptFont() { return OS::tavikText(10); }
QFont windowFont() { return OS::tavikText(11, QFont::Medium); }

// A glyph and a label on one line, centred vertically, from x = 0.
void paintGlyphLine(QPainter& p, const QRectF& row, const QString& symbol, double glyph, const QString& label,
                    const QFont& font, double spacing, const QColor& colour) {
    SymbolView::paint(p, symbol, glyph, colour, QRectF(row.left(), row.center().y() - glyph / 2, glyph, glyph));
    p.setFont(font);
    p.setPen(colour);
    p.drawText(row.adjusted(glyph + spacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
}

QSize glyphLineSize(double glyph, const QString& label, const QFont& font, double spacing) {
    const QFontMetricsF fm(font);
    return QSize(static_cast<int>(std::ceil(glyph + spacing + fm.horizontalAdvance(label))) + 1,
                 static_cast<int>(std::ceil(std::max(glyph, fm.height()))));
}

}  // namespace

// --- DMReceipt --------------------------------------------------------------

DMReceipt::DMReceipt(TranscriptMessage message, QWidget* parent)
    : QWidget(parent), m_(std::move(message)), facts_(factsOf(m_)) {
    connection_ = InstagramLink::shared().connection.observe([this](const IGConnection&) {
        if (DeliveryState::readsConnection(facts_)) evaluate();
    });
    evaluate();
}

ReceiptFacts DMReceipt::factsOf(const TranscriptMessage& m) {
    return {m.readAt, m.deliveredAt, m.sendState, m.sendError};
}

void DMReceipt::evaluate() {
    const IGConnection& connection = InstagramLink::shared().connection.get();
    state_ = DeliveryState::receipt(facts_, connection);
    setToolTip(QString::fromStdString(DeliveryState::help(state_, facts_.sendError, connection)));
    setAccessibleName(label());
    updateGeometry();
    update();
}

QString DMReceipt::label() const {
    QString text = QString::fromStdString(DeliveryState::label(state_));
    if (state_ == Receipt::seen && facts_.readAt)
        text += QString::fromStdString(TimeFormat::shared().clock(*facts_.readAt));
    return text;
}

QString DMReceipt::symbol() const { return QString::fromStdString(DeliveryState::symbol(state_)); }

QColor DMReceipt::blue(bool light) { return receiptTone(StageTone::booked, light); }
QColor DMReceipt::amber(bool light) { return receiptTone(StageTone::warn, light); }
QColor DMReceipt::red(bool light) { return receiptTone(StageTone::cold, light); }

QColor DMReceipt::colour() const {
    const bool light = placeholderLight(this);
    switch (state_) {
        case Receipt::seen:
            return blue(light);
        case Receipt::delivered:
        case Receipt::sending:
            return DesignEnvironment::resolve(OS::faint(), this);
        case Receipt::notSent:
        case Receipt::failed:
            return amber(light);
        case Receipt::windowClosed:
            return red(light);
    }
    return DesignEnvironment::resolve(OS::faint(), this);
}

QSize DMReceipt::sizeHint() const { return glyphLineSize(kReceiptGlyph, label(), receiptFont(), kReceiptSpacing); }

void DMReceipt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (StartupPiece::paintCover(p, this, QRectF(rect()),
                                 {false, DesignEnvironment::resolve(OS::text(), this), std::nullopt}))
        return;
    paintGlyphLine(p, QRectF(rect()), symbol(), kReceiptGlyph, label(), receiptFont(), kReceiptSpacing, colour());
}

// --- TranscriptLoading ------------------------------------------------------

namespace {
constexpr double kGhostInset = 20;
constexpr double kGhostSpacing = 18;
constexpr double kGhostMaxWidth = 300;
constexpr double kGhostSideRoom = 50;
constexpr double kGhostRadius = 18;
}  // namespace

TranscriptLoading::TranscriptLoading(QWidget* parent) : QWidget(parent) {
    setAccessibleName(tr("Loading conversation"));
}

QList<QRectF> TranscriptLoading::ghosts() const {
    QList<QRectF> out;
    const double inner = std::max(0.0, width() - 2 * kGhostInset);
    const double w = std::clamp(inner - kGhostSideRoom, 0.0, kGhostMaxWidth);
    double y = kGhostInset;
    for (int i = 0; i < 3; ++i) {
        const bool outbound = i == 1;
        const double h = outbound ? 64 : 44;
        // The row is centred; within it the bubble keeps to its side.
        const double rowWidth = std::min(inner, w + kGhostSideRoom);
        const double rowLeft = kGhostInset + (inner - rowWidth) / 2;
        const double x = outbound ? rowLeft + rowWidth - w : rowLeft;
        out << QRectF(x, y, w, h);
        y += h + kGhostSpacing;
    }
    return out;
}

void TranscriptLoading::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = DesignEnvironment::resolve(OS::rule(), this);
    fill.setAlphaF(fill.alphaF() * 0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    for (const QRectF& ghost : ghosts()) p.drawRoundedRect(ghost, kGhostRadius, kGhostRadius);
}

// --- TranscriptEmpty --------------------------------------------------------

namespace {
constexpr double kEmptySymbol = 20;
constexpr double kEmptySpacing = 7;
constexpr double kEmptySide = 24;

QFont emptyTitleFont() { return OS::tavikText(14); }
QFont emptyNoteFont() { return OS::tavikText(11); }
}  // namespace

TranscriptEmpty::TranscriptEmpty(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize TranscriptEmpty::sizeHint() const { return QSize(320, 140); }

void TranscriptEmpty::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString title = tr("No messages yet");
    const QStringList note =
        tr("Messages will appear here when this conversation syncs.\nTheir next message opens the 24-hour reply "
           "window.")
            .split('\n');
    const QFontMetricsF titleFm(emptyTitleFont()), noteFm(emptyNoteFont());
    const QRectF area = QRectF(rect()).adjusted(kEmptySide, 0, -kEmptySide, 0);
    // Each line wraps within a narrow pane rather than being cut at its sides.
    constexpr int kNoteFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    std::vector<double> noteHeights;
    double total = kEmptySymbol + kEmptySpacing + titleFm.height() + kEmptySpacing;
    for (const QString& line : note) {
        const double lines =
            std::max(1.0, std::round(noteFm.boundingRect(QRectF(0, 0, area.width(), 1e6), kNoteFlags, line).height() /
                                     noteFm.lineSpacing()));
        noteHeights.push_back(lines * noteFm.lineSpacing() + 2);
        total += noteHeights.back();
    }
    double y = area.center().y() - total / 2;
    const QColor faint = DesignEnvironment::resolve(OS::faint(), this);
    SymbolView::paint(p, "bubble.left.and.bubble.right", kEmptySymbol, faint,
                      QRectF(area.center().x() - kEmptySymbol / 2, y, kEmptySymbol, kEmptySymbol));
    y += kEmptySymbol + kEmptySpacing;
    p.setFont(emptyTitleFont());
    p.setPen(DesignEnvironment::resolve(OS::dim(), this));
    p.drawText(QRectF(area.left(), y, area.width(), titleFm.height()), Qt::AlignCenter, title);
    y += titleFm.height() + kEmptySpacing;
    p.setFont(emptyNoteFont());
    p.setPen(faint);
    for (std::size_t i = 0; i < note.size(); ++i) {
        p.drawText(QRectF(area.left(), y, area.width(), noteHeights[i]), kNoteFlags, note[qsizetype(i)]);
        y += noteHeights[i];
    }
}

// --- ComposerWindowStatus ---------------------------------------------------

ComposerWindowStatus::ComposerWindowStatus(std::optional<double> expiresAt, QWidget* parent)
    : QWidget(parent), expiresAt_(expiresAt) {
    setToolTip(
        tr("Instagram’s standard reply window starts with their latest message. A closed window may "
           "restrict what you can send."));
    clock_ = WindowClock::shared().now().observe([this](const double&) { refresh(); });
    refresh();
}

void ComposerWindowStatus::setExpiresAt(std::optional<double> expiresAt) {
    if (expiresAt == expiresAt_) return;
    expiresAt_ = expiresAt;
    refresh();
}

void ComposerWindowStatus::refresh() {
    remaining_ = expiresAt_ ? *expiresAt_ - WindowClock::shared().now().get() : 0;
    // No end on record: no line and no room. Only a line this hid shows
    // again by itself (showing a widget without a parent would open a window).
    const bool ownerHid = isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (!expiresAt_ && !ownerHid) {
        hide();
        hiddenForNoEnd_ = true;
    } else if (expiresAt_ && hiddenForNoEnd_) {
        hiddenForNoEnd_ = false;
        if (parentWidget()) show();
    }
    updateGeometry();
    update();
}

QString ComposerWindowStatus::text(double r) {
    if (r <= 0) return tr("24-hour reply window closed");
    if (r < 3600) {
        const long long n = std::max<long long>(1, static_cast<long long>(r / 60));
        return tr("%1 min left in the reply window").arg(n);
    }
    return tr("%1h left in the reply window").arg(static_cast<long long>(r / 3600));
}

QString ComposerWindowStatus::symbol(double r) {
    return r > 0 ? QStringLiteral("clock") : QStringLiteral("clock.badge.exclamationmark");
}

bool ComposerWindowStatus::urgent(double r) { return r > 0 && r < 3600; }

QString ComposerWindowStatus::text() const { return expiresAt_ ? text(remaining_) : QString(); }
QString ComposerWindowStatus::symbol() const { return expiresAt_ ? symbol(remaining_) : QString(); }

QColor ComposerWindowStatus::colour() const {
    return urgent(remaining_) ? DMReceipt::amber(placeholderLight(this)) : DesignEnvironment::resolve(OS::dim(), this);
}

QSize ComposerWindowStatus::sizeHint() const {
    if (!expiresAt_) return QSize(0, 0);
    const QSize line = glyphLineSize(11, text(), windowFont(), kWindowSpacing);
    return QSize(line.width(), line.height() + static_cast<int>(kWindowBottom));
}

void ComposerWindowStatus::paintEvent(QPaintEvent*) {
    if (!expiresAt_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF row(0, 0, width(), height() - kWindowBottom);
    paintGlyphLine(p, row, symbol(), 11, text(), windowFont(), kWindowSpacing, colour());
}

}  // namespace tavik
