#include "ui/shell/os_tabs.h"

#include "ui/design/animated_value.h"
#include "ui/design/charcoal_palette.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/feedback.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/startup_piece.h"
#include "ui/shell/panel_lines.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tavik {

namespace {

QFont titleFont() { return DisplayFont::systemFont(12, QFont::Medium); }

QString titleOf(PanelTab tab) {
    const std::string_view t = panelTabTitle(tab);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

}  // namespace

OSTabs::OSTabs(QWidget* parent) : QWidget(parent), index_(new AnimatedValue(0, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    for (PanelTab tab : kPanelTabs) {
        auto* b = new OSButton(this);
        b->useFeedback({OSFeedbackShape::capsule(), true, std::nullopt, true});
        b->setHitShape(OSFeedbackShape::capsule());
        b->setCheckable(true);
        b->setFocusPolicy(Qt::TabFocus);
        b->setLabelPainter([this, tab, b](QPainter& p, const QRectF& rect) {
            const bool on = tab == active_;
            const QColor ink = on ? PanelInk::darkInk() : [] {
                QColor c = PanelInk::nearWhite();
                c.setAlphaF(0.72f);
                return c;
            }();
            const QFont font = titleFont();
            const QFontMetricsF fm(font);
            const QString title = titleOf(tab);
            const bool dot = unread(tab) > 0;
            const double width = fm.horizontalAdvance(title) + (dot ? kGap + kDot : 0);
            const QRectF label(rect.center().x() - width / 2, rect.center().y() - fm.height() / 2, width, fm.height());
            if (StartupPiece::paintCover(p, b, label,
                                         {false, on ? PanelInk::darkInk() : PanelInk::nearWhite(), std::nullopt}))
                return;
            p.setRenderHint(QPainter::Antialiasing);
            p.setFont(font);
            p.setPen(ink);
            p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, title);
            if (dot) {
                p.setPen(Qt::NoPen);
                p.setBrush(DesignEnvironment::resolve(OS::live(), b));
                p.drawEllipse(QRectF(label.right() - kDot, label.center().y() - kDot / 2, kDot, kDot));
            }
        });
        connect(b, &OSButton::clicked, this, [this, tab] {
            if (pick_)
                pick_(tab);
            else
                setActive(tab);
            refreshButtons();  // a checkable button toggles itself; the strip decides
        });
        buttons_[panelTabIndex(tab)] = b;
    }
    connect(index_, &AnimatedValue::changed, this, [this](double) { update(); });
    refreshButtons();
}

void OSTabs::setActive(PanelTab tab) {
    if (tab == active_) return;
    active_ = tab;
    const double to = panelTabIndex(tab);
    if (OSMotion::reduce())
        index_->jump(to);
    else
        index_->set(to, MotionCurve::springOf(kResponse, 1));
    refreshButtons();
}

void OSTabs::setUnread(std::map<PanelTab, std::int64_t> unread) {
    if (unread == unread_) return;
    unread_ = std::move(unread);
    refreshButtons();
}

std::int64_t OSTabs::unread(PanelTab tab) const {
    const auto it = unread_.find(tab);
    return it == unread_.end() ? 0 : it->second;
}

QString OSTabs::accessibleTitle(PanelTab tab, std::int64_t unread) {
    return unread >= 1 ? titleOf(tab) + QStringLiteral(", unread updates") : titleOf(tab);
}

void OSTabs::refreshButtons() {
    for (PanelTab tab : kPanelTabs) {
        OSButton* b = button(tab);
        b->setChecked(tab == active_);
        b->setAccessibleName(accessibleTitle(tab, unread(tab)));
        b->update();
    }
}

QRectF OSTabs::rowRect() const {
    return QRectF(kSideInset, 0, std::max(0.0, width() - 2 * kSideInset), kHeight + 2 * kRowInset);
}

QRectF OSTabs::buttonsRect() const { return rowRect().adjusted(kRowInset, kRowInset, -kRowInset, -kRowInset); }

double OSTabs::selectionWidth() const { return std::max(0.0, (buttonsRect().width() - 3 * kGap) * 0.25); }

double OSTabs::slot(PanelTab tab) const { return (selectionWidth() + kGap) * panelTabIndex(tab); }

double OSTabs::selectionX() const { return (selectionWidth() + kGap) * index_->value(); }

double OSTabs::selectionTarget() const { return slot(active_); }

void OSTabs::placeButtons() {
    const QRectF row = buttonsRect();
    const double w = selectionWidth();
    for (PanelTab tab : kPanelTabs) {
        const double x = row.left() + slot(tab);
        button(tab)->setGeometry(QRectF(x, row.top(), w, kHeight).toAlignedRect());
    }
}

void OSTabs::resizeEvent(QResizeEvent*) { placeButtons(); }

QSize OSTabs::sizeHint() const {
    const QFontMetricsF fm(titleFont());
    double widest = 0;
    for (PanelTab tab : kPanelTabs) widest = std::max(widest, fm.horizontalAdvance(titleOf(tab)) + kGap + kDot + 16);
    return QSize(int(std::ceil(4 * widest + 3 * kGap + 2 * (kRowInset + kSideInset))),
                 int(kHeight + 2 * kRowInset + kBottomInset));
}

QSize OSTabs::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void OSTabs::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF row = rowRect();
    p.setBrush(CharcoalPalette::white07());
    p.drawRoundedRect(row, row.height() / 2, row.height() / 2);
    const QRectF inner = buttonsRect();
    const QRectF pill(inner.left() + selectionX(), inner.top(), selectionWidth(), kHeight);
    p.setBrush(CharcoalPalette::whiteGradient());
    p.drawRoundedRect(pill, kHeight / 2, kHeight / 2);
}

}  // namespace tavik
