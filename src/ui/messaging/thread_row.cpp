#include "ui/messaging/thread_row.h"

#include "core/messaging/follow_up_badge_state.h"
#include "core/messaging/inbox_signal_display.h"
#include "core/messaging/messaging_window.h"
#include "core/messaging/window_clock.h"
#include "core/platform/time_format.h"
#include "ui/design/animated_value.h"
#include "ui/design/appearance.h"
#include "ui/design/badge_shape.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/design/row_hover.h"
#include "ui/messaging/avatar.h"
#include "ui/messaging/follow_up_badge.h"
#include "ui/messaging/stage_pill.h"
#include "ui/messaging/tag_art.h"
#include "ui/messaging/tag_pill.h"
#include "ui/messaging/unread_dot.h"
#include "ui/messaging/window_clock_driver.h"
#include "ui/messaging/window_ring.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tavik {
namespace {

constexpr double kRowSpacing = 10;
constexpr double kLineSpacing = 5;
constexpr double kNameSpacing = 6;
constexpr double kMarkSide = 15;
constexpr double kMarkTop = 9;
constexpr double kVerifiedSide = 11;
constexpr double kReceiptWidth = 18;
constexpr double kReceiptHeight = 16;
constexpr double kReceiptAvatar = 16;
constexpr double kHelpPadX = 6;
constexpr double kHelpPadY = 3;
constexpr double kHelpGlyph = 10;
constexpr double kHelpGap = 3;
constexpr double kAutomaticFollowUpDelay = 7200;

// The selection spring: stiffness 380 and damping 30 at unit mass.
const MotionCurve& threadRowSelectingSpring() {
    static const MotionCurve curve = MotionCurve::springOf(0.3223206053652883, 0.7694837640638656);
    return curve;
}

struct ThreadRowFonts {
    QFont name = OS::tavikText(16, QFont::Medium);
    QFont time = OS::tavikText(12);
    QFont preview = OS::tavikText(14);
    QFont help = OS::tavikText(10, QFont::DemiBold);
    QFontMetricsF nameMetrics{name};
    QFontMetricsF timeMetrics{time};
    QFontMetricsF previewMetrics{preview};
    QFontMetricsF helpMetrics{help};
};

const ThreadRowFonts& threadRowFonts() {
    static const ThreadRowFonts fonts;
    return fonts;
}

QString threadRowElided(const QFontMetricsF& metrics, const QString& text, double room) {
    if (room <= 0) return {};
    return metrics.horizontalAdvance(text) <= room ? text : metrics.elidedText(text, Qt::ElideRight, room);
}

bool threadRowLight(Appearance look) { return look == Appearance::aqua; }

double threadRowScale(const QPainter& p) { return p.device() ? p.device()->devicePixelRatioF() : 1.0; }

// The follow-up bell's due time and reason, when the row has one.
std::optional<std::pair<double, std::optional<std::string>>> threadRowFollowUp(const ThreadRowModel& m) {
    if (m.automaticFollowUp) {
        const auto& automatic = *m.automaticFollowUp;
        return std::pair{
            automatic.sentAt + kAutomaticFollowUpDelay,
            std::optional<std::string>("Tavik: " + automatic.explanation() + "\n\u201C" + automatic.quote + "\u201D")};
    }
    if (m.followUpAt) return std::pair{*m.followUpAt, std::optional<std::string>()};
    return std::nullopt;
}

QSizeF threadRowHelpSize() {
    const auto& fonts = threadRowFonts();
    return {
        std::ceil(kHelpGlyph + kHelpGap + fonts.helpMetrics.horizontalAdvance(QStringLiteral("Help")) + 2 * kHelpPadX),
        std::ceil(std::max(kHelpGlyph, fonts.helpMetrics.height()) + 2 * kHelpPadY)};
}

void paintThreadRowHelp(QPainter& p, const QRectF& rect, Appearance look) {
    const auto& fonts = threadRowFonts();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(242, 242, 247));
    p.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    const QColor ink = OS::text().resolve(look);
    const QImage glyph = Phosphor::tinted(QStringLiteral("person.2"), kHelpGlyph, ink, threadRowScale(p));
    const double x = rect.left() + kHelpPadX;
    placeGlyph(p, QRectF(x, rect.center().y() - kHelpGlyph / 2, kHelpGlyph, kHelpGlyph), glyph);
    p.setFont(fonts.help);
    p.setPen(ink);
    p.drawText(QRectF(x + kHelpGlyph + kHelpGap, rect.top(), rect.width(), rect.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Help"));
}

}  // namespace

bool ThreadRow::operator==(const ThreadRow& other) const {
    const bool sameRecord = m == other.m || (m && other.m && *m == *other.m);
    return sameRecord && selected == other.selected && heldHover == other.heldHover && marked == other.marked &&
           selecting == other.selecting && plateBehind == other.plateBehind;
}

std::optional<QuarnElevation> ThreadRow::elevation(bool pointerHover, Appearance look) const {
    if (selected) return plateBehind ? std::nullopt : std::optional(QuarnElevation::floating);
    if (hovered(pointerHover) && !threadRowLight(look)) return QuarnElevation::seated;
    return std::nullopt;
}

QColor ThreadRow::selectionBlue(Appearance look) {
    return threadRowLight(look) ? QColor(21, 101, 192) : QColor(110, 175, 255);
}

QColor ThreadRow::surface(bool pointerHover, Appearance look) const {
    if (marked) {
        QColor blue = selectionBlue(look);
        blue.setAlphaF(threadRowLight(look) ? 0.13f : 0.16f);
        return blue;
    }
    if (!selected || plateBehind) {
        if (!hovered(pointerHover)) return Qt::transparent;
        QColor wash(20, 21, 22);
        wash.setAlphaF(selected ? 0.018f : 0.045f);
        return wash;
    }
    return OS::paper().resolve(look);
}

std::optional<QColor> ThreadRow::plateBorder(Appearance look) const {
    if (marked || !selected || plateBehind) return std::nullopt;
    return threadRowLight(look) ? QColor::fromRgbF(0, 0, 0, 0.1f) : OS::fieldRim().resolve(look);
}

std::string ThreadRow::timeText() const {
    if (m->priorityContext && m->priorityContext->window) return *m->priorityContext->window;
    return m->stamp;
}

std::string ThreadRow::previewText() const { return m->outbound ? "You: " + m->preview : m->preview; }

std::string ThreadRow::tooltip() const {
    std::optional<std::string> reason;
    if (m->triage) {
        reason = m->triage->explanation();
    } else if (m->priorityContext) {
        reason = m->priorityContext->explanation;
    } else if (m->urgencyWhy) {
        reason = *m->urgencyWhy;
    } else if (m->urgency == Urgency::due) {
        reason = "past its stage SLA";
    } else if (m->urgency == Urgency::closing) {
        reason = "window closes in under 4 hours";
    } else if (m->urgency == Urgency::expiring) {
        reason = "window closes within the hour";
    }
    if (!reason) return {};
    return m->displayName + " \u2014 " + *reason;
}

void ThreadRow::paint(QPainter& p, const QRectF& rect, const ThreadRowPaint& env) const {
    if (!m) return;
    const ThreadRowModel& row = *m;
    const Appearance look = env.look;
    const bool light = threadRowLight(look);
    const auto& fonts = threadRowFonts();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Surface and depth, in the row's rounded shape.
    const QColor fill = surface(env.pointerHover, look);
    if (const auto raised = elevation(env.pointerHover, look)) {
        const bool opaque = fill.alpha() == 255;
        if (!opaque) {
            // A see-through surface shows only its own tint, never the shadow under it.
            QPainterPath outside;
            outside.addRect(rect.adjusted(-40, -40, 40, 40));
            QPainterPath shape;
            shape.addRoundedRect(rect, kRadius, kRadius);
            p.save();
            p.setClipPath(outside.subtracted(shape), Qt::IntersectClip);
        }
        RoomShadow::paint(p, rect, kRadius, *raised, light, opaque);
        if (!opaque) p.restore();
    }
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect, kRadius, kRadius);
    }
    if (const auto border = plateBorder(look)) {
        p.setPen(QPen(*border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    }
    // No clip to the rounded shape: the content and the ring stay inside its
    // corners, and a path clip per row would double what a long list costs.

    // The content: centred in the padded box, overflowing it evenly.
    const QString name = QString::fromStdString(row.shownName());
    const double nameLine = std::max({fonts.nameMetrics.height(), FollowUpBadge::kSide, threadRowHelpSize().height()});
    const double previewLine = fonts.previewMetrics.height();
    const PillPlate stagePlate = StagePillOS::plate(row.stage, QString::fromStdString(row.stageLabel), false);
    const QSizeF stageSize = stagePlate.idealSize();
    const double statusLine = std::max(stageSize.height(), UnreadDot::size(row.unread).height());
    const double column = nameLine + kLineSpacing + previewLine + kLineSpacing + statusLine;
    const double content = std::max(kAvatar, column);
    const double inner = kHeight - 2 * kPadding;
    const double top = rect.top() + kPadding + (inner - content) / 2;
    double x = rect.left() + kPadding;
    const double right = rect.right() - kPadding;

    // Selection mark.
    const double selectingShown = std::clamp(env.selectingProgress.value_or(selecting ? 1.0 : 0.0), 0.0, 1.0);
    if (selectingShown > 0) {
        const QColor ink = marked ? selectionBlue(look) : OS::faint().resolve(look);
        const QImage mark =
            Phosphor::tinted(marked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), kMarkSide,
                             ink, threadRowScale(p));
        p.save();
        p.setOpacity(p.opacity() * selectingShown);
        placeGlyph(p, QRectF(x, top + kMarkTop, kMarkSide, kMarkSide), mark);
        p.restore();
        x += (kMarkSide + kRowSpacing) * selectingShown;
    }

    // Avatar and its reply-window ring.
    const QRectF avatarBox(x, top, kAvatar, kAvatar);
    const QString seed = QString::fromStdString(row.displayName);
    std::optional<QImage> picture = Avatar::cached(row.avatarPath);
    if (!picture && !row.avatarPath.empty()) Avatar::prefetch(row.avatarPath);
    Avatar::paint(p, avatarBox, seed, picture ? &*picture : nullptr, light);
    if (row.windowExpiresAt) {
        WindowRing::paint(p, avatarBox.center(), kAvatar, 0.5, MessagingWindow{*row.windowExpiresAt}, env.now,
                          std::nullopt, light);
    }
    x += kAvatar + kRowSpacing;
    const double width = std::max(0.0, right - x);

    // Name line: name and badges, then the time at the trailing edge.
    const QColor text = OS::text().resolve(look);
    double lineMid = top + nameLine / 2;
    const QString time = QString::fromStdString(timeText());
    const double timeWidth = std::ceil(fonts.timeMetrics.horizontalAdvance(time));
    const bool urgent = row.urgency == Urgency::closing || row.urgency == Urgency::expiring;
    p.setFont(fonts.time);
    p.setPen(urgent ? OS::accentBright() : OS::faint().resolve(look));
    p.drawText(QRectF(right - timeWidth, top, timeWidth + 1, nameLine), Qt::AlignRight | Qt::AlignVCenter, time);

    const auto followUp = threadRowFollowUp(row);
    const QSizeF help = threadRowHelpSize();
    double badges = 0;
    if (row.verified) badges += kNameSpacing + kVerifiedSide;
    if (row.helping) badges += kNameSpacing + help.width();
    if (followUp) badges += kNameSpacing + FollowUpBadge::kSide;
    const double nameRoom = std::max(0.0, width - timeWidth - 4 - badges);
    const QString shownName = threadRowElided(fonts.nameMetrics, name, nameRoom);
    const double nameWidth = std::min(nameRoom, std::ceil(fonts.nameMetrics.horizontalAdvance(shownName)));
    p.setFont(fonts.name);
    p.setPen(text);
    p.drawText(QRectF(x, top, nameWidth + 1, nameLine), Qt::AlignLeft | Qt::AlignVCenter, shownName);
    double bx = x + nameWidth;
    if (row.verified) {
        bx += kNameSpacing;
        const QRectF seal(bx, lineMid - kVerifiedSide / 2, kVerifiedSide, kVerifiedSide);
        p.fillPath(VerifiedBadgeShape::path(seal), VerifiedBadgeShape::color());
        bx += kVerifiedSide;
    }
    if (row.helping) {
        bx += kNameSpacing;
        paintThreadRowHelp(p, QRectF(bx, lineMid - help.height() / 2, help.width(), help.height()), look);
        bx += help.width();
    }
    if (followUp) {
        bx += kNameSpacing;
        const auto state = FollowUpBadgeState::at(followUp->first, env.now, followUp->second, TimeFormat::shared());
        FollowUpBadge::paint(
            p, QRectF(bx, lineMid - FollowUpBadge::kSide / 2, FollowUpBadge::kSide, FollowUpBadge::kSide), state, look);
    }

    // Preview line.
    double y = top + nameLine + kLineSpacing;
    p.setFont(fonts.preview);
    p.setPen(row.unread >= 1 ? OS::dim().resolve(look) : OS::faint().resolve(look));
    p.drawText(QRectF(x, y, width + 1, previewLine), Qt::AlignLeft | Qt::AlignVCenter,
               threadRowElided(fonts.previewMetrics, QString::fromStdString(previewText()), width));

    // Status line: stage, the tag signal, then count and receipt at the trailing edge.
    y += previewLine + kLineSpacing;
    lineMid = y + statusLine / 2;
    double trailing = right;
    if (m->outbound && m->latestReadAt) {
        const QRectF frame(trailing - kReceiptWidth, lineMid - kReceiptHeight / 2, kReceiptWidth, kReceiptHeight);
        const QRectF face(frame.right() - kReceiptAvatar, frame.top(), kReceiptAvatar, kReceiptAvatar);
        const QString receiptSeed = QString::fromStdString(row.avatarSeed);
        Avatar::paint(p, face, receiptSeed, picture ? &*picture : nullptr, light);
        trailing = frame.left() - kLineSpacing;
    }
    if (row.unread >= 1) {
        const QSizeF dot = UnreadDot::size(row.unread);
        UnreadDot::paint(p, QRectF(trailing - dot.width(), lineMid - dot.height() / 2, dot.width(), dot.height()),
                         row.unread);
        trailing -= dot.width() + kLineSpacing;
    }
    const double pillRoom = std::max(0.0, trailing - x);
    const double stageWidth = std::min(stageSize.width(), pillRoom);
    stagePlate.paint(p, QRectF(x, lineMid - stageSize.height() / 2, stageWidth, stageSize.height()), look);
    if (const auto tag = InboxTagPriority::secondary(row.tags, row.lastInboundAt, row.lastMessageAt)) {
        const auto facet = tag->facet ? std::optional(QString::fromStdString(*tag->facet)) : std::nullopt;
        const PillPlate tagPlate = TagPillOS::plate(QString::fromStdString(tag->label), facet, look);
        const QSizeF tagSize = tagPlate.idealSize();
        const double tagRoom = pillRoom - stageWidth - kLineSpacing;
        // A tag pill cut below its glyph and a few letters says nothing.
        if (tagRoom >= 2 * PillPlate::kPadX + PillPlate::kGlyph + PillPlate::kSpacing + 12) {
            tagPlate.paint(p,
                           QRectF(x + stageWidth + kLineSpacing, lineMid - tagSize.height() / 2,
                                  std::min(tagSize.width(), tagRoom), tagSize.height()),
                           look);
        }
    }
    p.restore();
}

ThreadRowWidget::ThreadRowWidget(ThreadRow row, QWidget* parent)
    : QWidget(parent), row_(std::move(row)), selecting_(new AnimatedValue(row_.selecting ? 1 : 0, this)) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    RowHover::attach(this, [this](bool on) {
        if (on == pointerHover_) return;
        pointerHover_ = on;
        update();
    });
    connect(selecting_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    connect(&OSAppearance::shared(), &OSAppearance::changed, this, qOverload<>(&QWidget::update));
    WindowClockDriver::start();
    clock_ = WindowClock::shared().now().observe([this](double) { update(); });
    decodes_ = Avatar::decodes().observe([this](std::int64_t) { update(); });
    refreshTooltip();
}

void ThreadRowWidget::setRow(ThreadRow row) {
    if (row == row_) return;
    const bool selectingChanged = row.selecting != row_.selecting;
    row_ = std::move(row);
    if (selectingChanged) selecting_->set(row_.selecting ? 1 : 0, threadRowSelectingSpring());
    refreshTooltip();
    update();
}

void ThreadRowWidget::refreshTooltip() {
    setToolTip(row_.m ? QString::fromStdString(row_.tooltip()) : QString());
    setAccessibleName(row_.m ? QString::fromStdString(row_.m->shownName()) : QString());
}

QSize ThreadRowWidget::sizeHint() const { return {360, static_cast<int>(ThreadRow::kHeight)}; }

void ThreadRowWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    ThreadRowPaint env;
    env.look = DesignEnvironment::appearance(this);
    env.pointerHover = pointerHover_;
    env.now = WindowClock::shared().now();
    env.selectingProgress = selecting_->value();
    row_.paint(p, QRectF(0, 0, width(), ThreadRow::kHeight), env);
}

ThreadGhostRow::ThreadGhostRow(int index, QWidget* parent) : QWidget(parent), index_(index) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString());
}

double ThreadGhostRow::opacity(int index) { return std::max(0.26, 1 - 0.15 * std::max(0, index)); }

void ThreadGhostRow::paint(QPainter& p, const QRectF& rect, int index, Appearance look) {
    static constexpr std::array<double, 4> kFirst{96, 72, 118, 84};
    static constexpr std::array<double, 4> kSecond{176, 210, 150, 194};
    const auto at = static_cast<std::size_t>(std::max(0, index) % 4);
    const QColor fill = OS::field().resolve(look);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(p.opacity() * opacity(index));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const auto bar = [&](double x, double y, double w, double h) {
        p.drawRoundedRect(QRectF(x, y, w, h), h / 2, h / 2);
    };
    // Content: 36 tall beside the avatar, 10 + 8 + 8 + 8 + 18 = 52 in the column.
    constexpr double kGhostColumn = 10 + 8 + 8 + 8 + 18;
    const double top =
        rect.top() + ThreadRow::kPadding + (ThreadRow::kHeight - 2 * ThreadRow::kPadding - kGhostColumn) / 2;
    const double left = rect.left() + ThreadRow::kPadding;
    const double right = rect.right() - ThreadRow::kPadding;
    p.drawEllipse(QRectF(left, top, 36, 36));
    const double x = left + 36 + kRowSpacing;
    bar(x, top, kFirst[at], 10);
    bar(right - 22, top + 1, 22, 8);
    bar(x, top + 10 + 8, kSecond[at], 8);
    const double pills = top + 10 + 8 + 8 + 8;
    bar(x, pills, 74, 18);
    if (index % 2 == 0) bar(x + 74 + 5, pills, 58, 18);
    p.restore();
}

QSize ThreadGhostRow::sizeHint() const { return {360, static_cast<int>(ThreadRow::kHeight)}; }

void ThreadGhostRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(0, 0, width(), ThreadRow::kHeight), index_, DesignEnvironment::appearance(this));
}

}  // namespace tavik
