#include "ui/account/support_shortcut.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tavik {
namespace {
constexpr double kShortcutRadius = 18;
constexpr double kShortcutPad = 16;
constexpr double kShortcutTile = 34;
constexpr double kShortcutTitleSize = 13;
constexpr double kDetailSize = 12;
}  // namespace

SupportShortcut::SupportShortcut(const QString& symbol, const QString& title, const QString& detail,
                                 std::function<void()> action, QWidget* parent)
    : OSButton(parent), symbol_(symbol), title_(title), detail_(detail) {
    useFeedback({OSFeedbackShape::rounded(kShortcutRadius), true, std::nullopt, true});
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QSize SupportShortcut::sizeHint() const {
    const QFontMetricsF title(OS::tavikText(kShortcutTitleSize, QFont::DemiBold));
    const QFontMetricsF detail(OS::tavikText(kDetailSize));
    const double w =
        kShortcutPad * 2 + kShortcutTile + 12 + std::max(title.horizontalAdvance(title_), detail.horizontalAdvance(detail_)) + 22;
    const double h = kShortcutPad * 2 + kShortcutTile + 12 + title.height() + 3 + detail.height();
    return {int(w), int(h)};
}

QSize SupportShortcut::minimumSizeHint() const { return {160, sizeHint().height()}; }

void SupportShortcut::paintLabel(QPainter& p, const QRectF& r) {
    QPainterPath card;
    card.addRoundedRect(r, kShortcutRadius, kShortcutRadius);
    p.fillPath(card, DesignEnvironment::resolve(OS::floor(), this));

    const QColor ink = DesignEnvironment::resolve(OS::text(), this);
    const QColor dim = DesignEnvironment::resolve(OS::dim(), this);
    const QRectF tile(r.left() + kShortcutPad, r.top() + kShortcutPad, kShortcutTile, kShortcutTile);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 11, 11);
    p.fillPath(tilePath, DesignEnvironment::resolve(OS::paper(), this));
    SymbolView::paint(p, symbol_, 16, ink, tile);
    SymbolView::paint(p, QStringLiteral("arrow.up.right"), 11, dim,
                      QRectF(r.right() - kShortcutPad - 12, r.top() + kShortcutPad, 12, 12));

    const QFont titleFont = OS::tavikText(kShortcutTitleSize, QFont::DemiBold);
    const QFont detailFont = OS::tavikText(kDetailSize);
    const double textTop = tile.bottom() + 12;
    const double textW = r.width() - 2 * kShortcutPad;
    p.setFont(titleFont);
    p.setPen(ink);
    const double titleH = QFontMetricsF(titleFont).height();
    p.drawText(QRectF(r.left() + kShortcutPad, textTop, textW, titleH), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(titleFont).elidedText(title_, Qt::ElideRight, textW));
    p.setFont(detailFont);
    p.setPen(dim);
    p.drawText(QRectF(r.left() + kShortcutPad, textTop + titleH + 3, textW, QFontMetricsF(detailFont).height()),
               Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(detailFont).elidedText(detail_, Qt::ElideRight, textW));
}

}  // namespace tavik
