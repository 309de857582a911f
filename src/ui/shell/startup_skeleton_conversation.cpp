#include "ui/shell/startup_skeleton_conversation.h"

#include "core/shell/startup_skeleton_geometry.h"
#include "ui/design/composer.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tavik {

namespace {

constexpr double kSkeletonHeaderHeight = 61;  // 14 + 34 + 13
constexpr double kSkeletonPillHeight = 30;
constexpr double kSkeletonGlyphButton = 30;

struct SkeletonHeaderButton {
    const char* symbol;
    const char* title;
    bool ownerOnly;
};
constexpr SkeletonHeaderButton kSkeletonHeaderButtons[] = {
    {"bell", "Follow up", false},
    {"arrow.left.arrow.right", "Hand off lead", false},
    {"eye.slash", "Hide lead", true},
    {"ellipsis", "More actions", false},
};
constexpr const char* kSkeletonReplyPills[] = {"Direct Answer", "Value Pivot", "Question"};

}  // namespace

InboxStartupConversationSkeleton::InboxStartupConversationSkeleton(std::function<std::string()> role, QWidget* parent)
    : StartupSkeletonCanvas(parent), role_(std::move(role)) {
    OSComposer::Options options;
    options.leadGlyph = QStringLiteral("sparkle");
    options.placeholder = QStringLiteral("Write a message…");
    for (const char* glyph : {"link", "photo", "clock", "mic"})
        options.glyphs.push_back({QString::fromUtf8(glyph), std::nullopt, {}, false});
    options.canSend = false;
    options.send = [] {};
    options.sendGlyph = QStringLiteral("arrow.up");
    composer_ = new OSComposer(std::move(options), this);
    composer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    composer_->setFocusPolicy(Qt::NoFocus);
}

void InboxStartupConversationSkeleton::layoutSkeleton(const QSizeF& size) {
    const double w = size.width(), h = size.height();
    const QColor ink = DesignEnvironment::resolve(OS::text(), this);

    // Header: avatar and two lines, then the buttons at the trailing edge.
    const double top = 14;
    addShape(QRectF(16, top, 34, 34), 0, ink);
    addShape(QRectF(60, top + 3.5, 104, 15), 0, ink);
    addShape(QRectF(60, top + 3.5 + 16, 76, 11), 1, ink);
    headerButtons_.clear();
    const bool owner = role_ && role_() == "owner";
    std::vector<const SkeletonHeaderButton*> buttons;
    for (const auto& b : kSkeletonHeaderButtons)
        if (!b.ownerOnly || owner) buttons.push_back(&b);
    double x = w - 16 - buttons.size() * kSkeletonGlyphButton - (buttons.size() - 1) * 10.0;
    const QColor dim = DesignEnvironment::resolve(OS::dim(), this);
    for (const auto* b : buttons) {
        const QRectF r(x, top + 2, kSkeletonGlyphButton, kSkeletonGlyphButton);
        addFill(r, kSkeletonGlyphButton / 2, DesignEnvironment::resolve(OS::well(), this));
        addGlyph({r, QString::fromUtf8(b->symbol), 13, dim});
        headerButtons_ << QString::fromUtf8(b->title);
        x += kSkeletonGlyphButton + 10;
    }

    // Composer area from the bottom: the note bar, the composer, the pills.
    const double composerHeight = composer_->sizeHint().height();
    const double noteTop = h - 10 - 13;
    addShape(QRectF((w - 142) / 2, noteTop, 142, 13), 1, ink);
    const double composerTop = noteTop - composerHeight;
    composer_->setGeometry(QRectF(0, composerTop, w, composerHeight).toAlignedRect());
    const double pillsTop = composerTop - 8 - kSkeletonPillHeight;
    const QFont pillFont = OS::tavikText(12.5, QFont::Medium);
    const QFontMetricsF pm(pillFont);
    double px = 16;
    for (const char* label : kSkeletonReplyPills) {
        const QString text = QString::fromUtf8(label);
        const double pw = pm.horizontalAdvance(text) + 28;
        const QRectF r(px, pillsTop + 1, pw, kSkeletonPillHeight - 2);
        addFill(r, r.height() / 2, DesignEnvironment::resolve(OS::field(), this));
        addLabel({r, text, pillFont, ink, Qt::AlignCenter});
        px += pw + 8;
    }

    // Messages, stacked up from the bottom of the message area; those that
    // do not fit are cut off at the top.
    const QRectF area(16, kSkeletonHeaderHeight, std::max(0.0, w - 32),
                      std::max(0.0, pillsTop - kSkeletonHeaderHeight));
    messages_ = StartupConversationMetrics::messageCount(area.height());
    double bottom = area.bottom();
    for (int i = messages_ - 1; i >= 0; --i) {
        const bool last = i == messages_ - 1;
        const bool out = StartupConversationMetrics::outgoing(i);
        const QColor msgInk = out ? QColor(Qt::white) : ink;
        const double bw = StartupConversationMetrics::bubbleWidth(area.width(), last);
        const double bh = last ? 36 : 56;
        const double height = bh + 6 + 9;
        const double topY = bottom - height;
        const double bx = out ? area.right() - bw : area.left() + 24 + 8;
        if (topY >= area.top()) {
            const QRectF bubble(bx, topY, bw, bh);
            addFill(bubble, 18, out ? kBubbleOutgoing : kBubbleIncoming);
            addShape(QRectF(bx + 12, topY + 12, bw - 24, 12), i, msgInk);
            if (!last)
                addShape(QRectF(bx + 12, topY + 32, StartupConversationMetrics::secondLineWidth(area.width()), 12),
                         i + 1, msgInk);
            addShape(QRectF(out ? bubble.right() - 40 : bx, topY + bh + 6, 40, 9), i, ink);
            if (!out) addShape(QRectF(area.left(), bottom - 24, 24, 24), i, ink);
        }
        bottom = topY - 20;
    }
    if (bottom - 10 >= area.top()) addShape(QRectF(area.center().x() - 29, bottom - 10, 58, 10), 1, ink);
}

InboxStartupDetailSkeleton::InboxStartupDetailSkeleton(QWidget* parent) : StartupSkeletonCanvas(parent) {}

void InboxStartupDetailSkeleton::layoutSkeleton(const QSizeF& size) {
    const double w = size.width(), h = size.height();
    const QColor white(Qt::white);
    const QColor ink = DesignEnvironment::resolve(OS::text(), this);

    // Header on the dark panel.
    double y = 20;
    addShape(QRectF(18, y, 46, 46), 0, white);
    addShape(QRectF(78, y + 2.5, 124, 18), 0, white);
    addShape(QRectF(78, y + 2.5 + 21, 94, 11), 1, white);
    addShape(QRectF(78, y + 2.5 + 35, 114, 11), 2, white);
    y += 46 + 10;
    addShape(QRectF(18, y, 100, 22), 0, white);
    addShape(QRectF(126, y, 86, 22), 1, white);
    y += 22 + 10;
    addShape(QRectF(18, y, 126, 22), 2, white);
    addShape(QRectF(152, y, 84, 22), 3, white);

    // Tabs, Profile active, no unread counts.
    const double tabsTop = kHeaderHeight;
    const QFont tabFont = OS::tavikText(12.5, QFont::Medium);
    const QFontMetricsF tm(tabFont);
    double tx = 14;
    bool first = true;
    for (const char* title : {"Profile", "Timeline", "Calls", "Notes"}) {
        const QString text = QString::fromUtf8(title);
        const double tw = tm.horizontalAdvance(text) + 22;
        const QRectF r(tx, tabsTop + 6, tw, kTabsHeight - 12);
        if (first) addFill(r, r.height() / 2, QColor(255, 255, 255, 36));
        QColor c = white;
        if (!first) c.setAlphaF(0.55f);
        addLabel({r, text, tabFont, c, Qt::AlignCenter});
        tx += tw + 4;
        first = false;
    }

    // The tab's content on paper.
    const double paperTop = tabsTop + kTabsHeight;
    addFill(QRectF(0, paperTop, w, std::max(0.0, h - paperTop)), 24, DesignEnvironment::resolve(OS::paper(), this));
    const double cardX = 10, cardW = std::max(0.0, w - 20), inner = cardW - 28;
    y = paperTop + 8;
    const double firstHeight = 14 + 30 + 14 + 10 + 14 + 55 + 14 + (4 * 42 + 3) + 14;
    addFill(QRectF(cardX, y, cardW, firstHeight), 20, kCardGrey);
    double cy = y + 14;
    addShape(QRectF(cardX + 14, cy, 30, 30), 0, ink);
    addShape(QRectF(cardX + 54, cy + 6.5, 124, 17), 0, ink);
    cy += 30 + 14;
    addShape(QRectF(cardX + 14, cy, 156, 10), 1, ink);
    cy += 10 + 14;
    addShape(QRectF(cardX + 14, cy, inner, 13), 0, ink);
    addShape(QRectF(cardX + 14, cy + 21, inner, 13), 1, ink);
    addShape(QRectF(cardX + 14, cy + 42, 160, 13), 2, ink);
    cy += 55 + 14;
    // The grouped list: white rows in one rounded clip, the card's grey
    // showing through the 1-point gaps between them.
    addFill(QRectF(cardX + 14, cy, inner, 4 * 42 + 3), 16, Qt::white);
    for (int j = 0; j < 4; ++j) {
        const QRectF rowRect(cardX + 14, cy, inner, 42);
        if (j > 0) addFill(QRectF(rowRect.left(), cy - 1, inner, 1), 0, kCardGrey);
        addShape(QRectF(rowRect.left() + 12, cy + 12, 18, 18), j, ink);
        addShape(QRectF(rowRect.left() + 40, cy + 15, 118, 12), j + 1, ink);
        cy += 43;
    }
    y += firstHeight + 16;
    for (int k = 0; k < 3; ++k) {
        if (y + 66 > h) break;
        addFill(QRectF(cardX, y, cardW, 66), 18, kCardGrey);
        addShape(QRectF(cardX + 14, y + 14, 118, 14), k, ink);
        addShape(QRectF(cardX + 14, y + 40, inner, 12), k + 1, ink);
        y += 66 + 16;
    }
}

void InboxStartupDetailSkeleton::paintEvent(QPaintEvent* e) {
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath panel;
        panel.addRoundedRect(QRectF(rect()), 24, 24);
        p.fillPath(panel, kPanelDark);
    }
    StartupSkeletonCanvas::paintEvent(e);
}

}  // namespace tavik
