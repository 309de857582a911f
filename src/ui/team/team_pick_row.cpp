#include "ui/team/team_pick_row.h"

#include "ui/design/os.h"
#include "ui/design/symbol_view.h"
#include "ui/team/team_avatar.h"

#include <QPainter>
#include <QPainterPath>

namespace tavik {
namespace {

constexpr double kPadX = 9;
constexpr double kPadY = 7;
constexpr double kSpacing = 11;
constexpr double kRadius = 9;

}  // namespace

TeamPickRow::TeamPickRow(TeamMember member, TeamSlot slot, bool current, bool isMe, std::function<void()> tap,
                         QWidget* parent)
    : OSButton(parent), member_(std::move(member)), slot_(slot), current_(current), isMe_(isMe) {
    useFeedback({OSFeedbackShape::rounded(kRadius), false, std::nullopt, true});
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromStdString(member_.name));
    setAccessibleDescription(subtitle(member_, isMe_));
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
    connect(this, &OSButton::hoverChanged, this, [this](bool) { update(); });
}

QString TeamPickRow::subtitle(const TeamMember& member, bool isMe) {
    if (isMe) return "You";
    const auto role = QString::fromStdString(member.role).toLower();
    if (role == "owner") return "Owner";
    if (role == "setter") return "Setter";
    if (role == "closer") return "Closer";
    return QString::fromUtf8("Setter \u00b7 Closer");
}

QSize TeamPickRow::sizeHint() const { return QSize(272, static_cast<int>(kAvatar + 2 * kPadY)); }

void TeamPickRow::paintLabel(QPainter& p, const QRectF& rect) {
    p.setRenderHint(QPainter::Antialiasing);
    if (washed()) {
        QPainterPath wash;
        wash.addRoundedRect(rect, kRadius, kRadius);
        p.fillPath(wash, OS::isLight() ? QColor::fromRgbF(0, 0, 0, 0.0248) : QColor::fromRgbF(1, 1, 1, 0.04));
    }
    const auto inner = rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const QRectF avatar(inner.left(), inner.center().y() - kAvatar / 2, kAvatar, kAvatar);
    TeamAvatar::paint(p, avatar);

    double textLeft = avatar.right() + kSpacing;
    double textRight = inner.right();
    if (current_) {
        const QRectF mark(inner.right() - 14, inner.center().y() - 7, 14, 14);
        SymbolView::paint(p, "checkmark", 11, OS::text().light, mark);
        textRight = mark.left() - kSpacing;
    }
    const QFont nameFont = OS::tavikText(13.5, QFont::DemiBold);
    const QFont subFont = OS::tavikText(11.5);
    const QFontMetricsF nameMetrics(nameFont), subMetrics(subFont);
    const double width = std::max(0.0, textRight - textLeft);
    const double total = nameMetrics.height() + 1 + subMetrics.height();
    double y = inner.center().y() - total / 2;
    p.setFont(nameFont);
    p.setPen(OS::text().light);
    p.drawText(QRectF(textLeft, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nameMetrics.elidedText(QString::fromStdString(member_.name), Qt::ElideRight, width));
    y += nameMetrics.height() + 1;
    p.setFont(subFont);
    p.setPen(OS::dim().light);
    p.drawText(QRectF(textLeft, y, width, subMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               subMetrics.elidedText(subtitle(member_, isMe_), Qt::ElideRight, width));
}

}  // namespace tavik
