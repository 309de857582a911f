#include "ui/shell/workspace_tab.h"

#include "core/shell/rail_metrics.h"

#include "ui/design/charcoal_palette.h"
#include "ui/design/display_font.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbol_view.h"

#include <QLocale>
#include <QPainter>

namespace tavik {

namespace {

constexpr double kTabLabelLeading = 24;
constexpr double kTabIconBox = 32;
constexpr double kTabLabelSpacing = 12;
constexpr double kTabTrailingExpanded = 22;
constexpr double kTabMarkDot = 6;

void paintTabDot(QPainter& p, const QRectF& rect, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(rect);
    p.restore();
}

}  // namespace

QColor WorkspaceTabLabel::lightInk() { return CharcoalPalette::ink(); }
QColor WorkspaceTabLabel::mutedInk() { return CharcoalPalette::silver(); }
QColor WorkspaceTabLabel::darkInk() { return QColor(14, 15, 17); }

QColor WorkspaceTabLabel::foreground(const Look& look) {
    if (look.darkInk) return darkInk();
    return look.hovered ? lightInk() : mutedInk();
}

void WorkspaceTabLabel::paint(QPainter& p, const QRectF& rect, const RoomSection& section, const Look& look,
                              const QWidget* w) {
    const QColor fg = foreground(look);
    const QRectF icon(rect.left() + kTabLabelLeading, rect.center().y() - kTabIconBox / 2, kTabIconBox, kTabIconBox);
    const QString glyph = QString::fromStdString(section.glyph.value_or("circle"));
    const QColor iconInk = look.darkInk ? darkInk() : mutedInk();
    if (!StartupPiece::paintCover(p, w, icon, {true, iconInk, std::nullopt})) SymbolView::paint(p, glyph, 18, fg, icon);

    const bool isAsk = section.id == "ask";
    const RailCountMark countMark = railCountMark(section.count, look.expanded);
    if (!look.expanded) {
        // Collapsed, attention shows as a dot on the icon's top-trailing corner.
        const QRectF dot(icon.right() - kTabMarkDot + 3, icon.top() - 1, kTabMarkDot, kTabMarkDot);
        if (isAsk && look.briefUnread) paintTabDot(p, dot, fg);
        if (countMark == RailCountMark::dot) paintTabDot(p, dot, look.darkInk ? darkInk() : lightInk());
    }
    if (look.textOpacity <= 0) return;

    const double textLeft = icon.right() + kTabLabelSpacing;
    const double textRight = rect.right() - (look.expanded ? kTabTrailingExpanded : 0);
    if (textRight <= textLeft) return;
    p.save();
    p.setClipRect(QRectF(textLeft, rect.top(), rect.right() - textLeft, rect.height()), Qt::IntersectClip);
    p.setOpacity(p.opacity() * look.textOpacity);
    const QFont titleFont = DisplayFont::systemFont(14, look.darkInk ? QFont::DemiBold : QFont::Medium);
    p.setFont(titleFont);
    p.setPen(fg);
    const QString title = QString::fromStdString(section.title);
    p.drawText(QRectF(textLeft, rect.top(), QFontMetricsF(titleFont).horizontalAdvance(title) + 1, rect.height()),
               Qt::AlignLeft | Qt::AlignVCenter, title);

    double trailing = textRight;
    if (countMark == RailCountMark::pill) {
        const QFont countFont = DisplayFont::numberFont(11, QFont::DemiBold);
        const QString text = QLocale().toString(*section.count);
        const QFontMetricsF fm(countFont);
        const QSizeF size(fm.horizontalAdvance(text) + 14, fm.height() + 6);
        const QRectF pill(trailing - size.width(), rect.center().y() - size.height() / 2, size.width(), size.height());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(look.darkInk ? QColor::fromRgbF(0, 0, 0, 0.055f) : QColor::fromRgbF(1, 1, 1, 0.08f));
        p.drawRoundedRect(pill, size.height() / 2, size.height() / 2);
        const QRectF textRect = pill.adjusted(7, 3, -7, -3);
        if (!StartupPiece::paintCover(p, w, textRect, {false, iconInk, std::nullopt})) {
            p.setFont(countFont);
            p.setPen(fg);
            p.drawText(textRect, Qt::AlignCenter, text);
        }
        trailing = pill.left() - kTabLabelSpacing;
    }
    if (isAsk && look.briefUnread) {
        paintTabDot(p, QRectF(trailing - kTabMarkDot, rect.center().y() - kTabMarkDot / 2, kTabMarkDot, kTabMarkDot),
                    fg);
    }
    p.restore();
}

WorkspaceTab::WorkspaceTab(RoomSection section, QWidget* parent) : OSButton(parent), section_(std::move(section)) {
    useFeedback({OSFeedbackShape::rounded(16), false, std::nullopt, true});
    setAttribute(Qt::WA_Hover);
    connect(this, &OSButton::hoverChanged, this, [this] { update(); });
    describe();
}

void WorkspaceTab::setSection(RoomSection section) {
    const bool looksSame = section.id == section_.id && section.title == section_.title &&
                           section.glyph == section_.glyph && section.count == section_.count;
    section_ = std::move(section);
    if (looksSame) return;
    describe();
    update();
}

void WorkspaceTab::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    describe();
    update();
}

void WorkspaceTab::setLook(bool expanded, double textOpacity, bool briefUnread) {
    if (expanded == expanded_ && textOpacity == textOpacity_ && briefUnread == briefUnread_) return;
    expanded_ = expanded;
    textOpacity_ = textOpacity;
    briefUnread_ = briefUnread;
    update();
}

void WorkspaceTab::describe() {
    const QString title = QString::fromStdString(section_.title);
    setObjectName(QStringLiteral("tavik.navigation.") + QString::fromStdString(section_.id));
    setToolTip(title);
    setAccessibleName(title);
    setAccessibleDescription(selected_ ? QStringLiteral("Selected") : QString());
}

void WorkspaceTab::paintLabel(QPainter& p, const QRectF& rect) {
    if (showsHoverFill()) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.07f));
        p.drawRoundedRect(rect.adjusted(0, 0, -12, 0), 16, 16);
        p.restore();
    }
    WorkspaceTabLabel::paint(p, rect, section_,
                             {false, expanded_, hovering() && !selected_, textOpacity_, briefUnread_}, this);
}

}  // namespace tavik
