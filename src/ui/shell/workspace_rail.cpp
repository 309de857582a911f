#include "ui/shell/workspace_rail.h"

#include "core/platform/preferences.h"
#include "ui/design/animated_value.h"
#include "ui/design/charcoal_palette.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/mark_art.h"
#include "ui/design/motion.h"
#include "ui/design/os_button.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbol_view.h"
#include "ui/shell/room_account_row.h"
#include "ui/shell/workspace_tab.h"
#include "ui/shell/workspace_tab_shape.h"

#include <QPainter>

#include <algorithm>

namespace tavik {

namespace {

WorkspaceRailParts& railPartsStore() {
    static WorkspaceRailParts parts;
    return parts;
}

MotionCurve railWidthCurve() { return OSMotion::reduce() ? MotionCurve::linear(0) : MotionCurve::springOf(0.28, 1); }
MotionCurve railHighlightCurve() { return OSMotion::reduce() ? MotionCurve::linear(0) : MotionCurve::springOf(0.3, 1); }

bool railBriefUnread() {
    const auto& parts = WorkspaceRailParts::current();
    return parts.briefUnread && parts.briefUnread();
}

}  // namespace

void WorkspaceRailParts::install(WorkspaceRailParts parts) { railPartsStore() = std::move(parts); }
const WorkspaceRailParts& WorkspaceRailParts::current() { return railPartsStore(); }

// The light tab surface over the selected tab: one layer over the whole tab
// column that shows dark copies of every label through the selected tab's
// outline, so the selection slides as one shape.
class WorkspaceTabHighlight : public QWidget {
public:
    explicit WorkspaceTabHighlight(WorkspaceRail* rail) : QWidget(rail), rail_(rail) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Repaints where the highlight was and where it is now: everything
    // under a transparent overlay repaints with it, so never the whole rail.
    void refresh() {
        const auto r = rail_->highlightRect();
        const QRect now =
            r ? r->adjusted(0, -RailMetrics::kTabFlare, 0, RailMetrics::kTabFlare).toAlignedRect() : QRect();
        update(QRegion(drawn_) + QRegion(now));
        drawn_ = now;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto r = rail_->highlightRect();
        if (!r) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(WorkspaceTabShape::path(*r));
        p.fillRect(r->adjusted(0, -RailMetrics::kTabFlare, 0, RailMetrics::kTabFlare), QColor(242, 242, 247));
        const double opacity = rail_->textOpacity();
        const bool brief = railBriefUnread();
        for (const WorkspaceTab* tab : rail_->tabs_) {
            const QRectF label = QRectF(tab->geometry());
            if (!label.intersects(r->adjusted(0, -RailMetrics::kTabFlare, 0, RailMetrics::kTabFlare))) continue;
            WorkspaceTabLabel::paint(p, label, tab->section(), {true, rail_->expanded_, false, opacity, brief}, this);
        }
    }

private:
    WorkspaceRail* rail_;
    QRect drawn_;
};

WorkspaceRail::WorkspaceRail(Inputs inputs, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      expanded_(RailExpansion::stored(Preferences::standard())),
      width_(new AnimatedValue(RailMetrics::width(expanded_), this)),
      highlightY_(new AnimatedValue(0, this)),
      toggle_(new OSButton(this)),
      highlight_(nullptr) {
    // The rail is charcoal in both looks.
    DesignEnvironment::setOnCharcoal(this, true);
    DesignEnvironment::setAppearance(this, Appearance::darkAqua);
    setFixedWidth(int(RailMetrics::width(expanded_)));

    toggle_->setObjectName(QStringLiteral("tavik.navigation.expand"));
    toggle_->useFeedback({OSFeedbackShape::rounded(8), true, std::nullopt, true});
    toggle_->setLabelPainter([this](QPainter& p, const QRectF& r) { paintToggleLabel(p, r); });
    QObject::connect(toggle_, &OSButton::clicked, this, [this] { toggleExpanded(); });

    QObject::connect(width_, &AnimatedValue::changed, this, [this](double w) {
        setFixedWidth(int(std::lround(w)));
        layoutRail();
        if (onWidthChanged) onWidthChanged();
    });
    QObject::connect(highlightY_, &AnimatedValue::changed, this, [this] {
        if (highlight_) highlight_->refresh();
    });

    buildTabs();
    highlight_ = new WorkspaceTabHighlight(this);
    buildBadge();
    setAccount(inputs_.account);
    layoutRail();
}

void WorkspaceRail::setTabs(std::vector<RoomSection> tabs) {
    inputs_.tabs = std::move(tabs);
    buildTabs();
    layoutRail();
}

void WorkspaceRail::setSelection(const std::string& id) {
    if (id == inputs_.selection) return;
    inputs_.selection = id;
    for (auto* t : tabs_) t->setSelected(t->section().id == id);
    layoutRail();
}

void WorkspaceRail::setAccount(std::optional<RoomAccount> account) {
    inputs_.account = std::move(account);
    if (!inputs_.account) {
        delete account_;
        account_ = nullptr;
    } else if (account_) {
        account_->setAccount(*inputs_.account);
    } else {
        account_ = new RoomAccountRow(*inputs_.account, !expanded_, inputs_.settingsSelected, this);
        account_->show();
    }
    layoutRail();
}

void WorkspaceRail::setFullScreen(bool fullScreen) {
    inputs_.fullScreen = fullScreen;
    layoutRail();
}

void WorkspaceRail::setSettingsSelected(bool selected) {
    inputs_.settingsSelected = selected;
    if (account_) account_->setSettingsSelected(selected);
}

void WorkspaceRail::buildTabs() {
    // Tabs are kept while the entries stay the same; only what they show changes.
    bool same = tabs_.size() == inputs_.tabs.size();
    for (size_t i = 0; same && i < tabs_.size(); ++i) same = tabs_[i]->section().id == inputs_.tabs[i].id;
    if (!same) {
        for (auto* t : tabs_) delete t;
        tabs_.clear();
        for (const auto& section : inputs_.tabs) {
            auto* t = new WorkspaceTab(section, this);
            QObject::connect(t, &OSButton::clicked, this, [this, t] { choose(t); });
            if (inputs_.launchPreview) t->setFocusPolicy(Qt::NoFocus);
            t->show();
            tabs_.push_back(t);
        }
        if (highlight_) highlight_->raise();
    } else {
        for (size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->setSection(inputs_.tabs[i]);
    }
    for (auto* t : tabs_) t->setSelected(t->section().id == inputs_.selection);
}

void WorkspaceRail::buildBadge() {
    const auto& parts = WorkspaceRailParts::current();
    if (inputs_.launchPreview || !parts.updateBadge) return;
    badge_ = parts.updateBadge(!expanded_, this);
    if (badge_) badge_->show();
}

void WorkspaceRail::choose(WorkspaceTab* tab) {
    // The launch copy only looks like the rail.
    if (inputs_.launchPreview) return;
    // A copy: the action may rebuild the tabs.
    const RoomSection section = tab->section();
    std::string selection = inputs_.selection;
    if (!chooseRailTab(section, selection)) return;
    setSelection(selection);
    if (onSelect) onSelect(selection);
}

void WorkspaceRail::toggleExpanded() {
    expanded_ = !expanded_;
    width_->set(RailMetrics::width(expanded_), railWidthCurve());
    RailExpansion::store(Preferences::standard(), expanded_);
    if (account_) account_->setCompact(!expanded_);
    // Nothing is rebuilt: the badge is told its new form.
    if (badge_ && WorkspaceRailParts::current().setUpdateBadgeCompact)
        WorkspaceRailParts::current().setUpdateBadgeCompact(badge_, !expanded_);
    layoutRail();
    update();
}

RailMetrics WorkspaceRail::metrics() const { return RailMetrics::forHeight(height(), inputs_.fullScreen); }

double WorkspaceRail::currentWidth() const { return width_->value(); }

double WorkspaceRail::textOpacity() const {
    const double span = RailMetrics::kExpandedWidth - RailMetrics::kCollapsedWidth;
    return std::clamp((width_->value() - RailMetrics::kCollapsedWidth) / span, 0.0, 1.0);
}

WorkspaceTab* WorkspaceRail::tab(const std::string& id) const {
    for (auto* t : tabs_)
        if (t->section().id == id) return t;
    return nullptr;
}

std::optional<QRectF> WorkspaceRail::highlightRect() const {
    const WorkspaceTab* t = tab(inputs_.selection);
    if (!t) return std::nullopt;
    const QRectF r(t->geometry());
    return QRectF(r.left(), highlightY_->value(), r.width(), r.height());
}

void WorkspaceRail::resizeEvent(QResizeEvent*) { layoutRail(); }

void WorkspaceRail::layoutRail() {
    const RailMetrics m = metrics();
    const double w = width_->value();
    double y = m.headerTop;
    header_ = QRectF(0, y, w, RailMetrics::kHeaderHeight);
    y += RailMetrics::kHeaderHeight + m.headerBottom;
    toggle_->setGeometry(QRectF(0, y, w, RailMetrics::kToggleHeight).toRect());
    toggle_->setToolTip(expanded_ ? QStringLiteral("Collapse sidebar") : QStringLiteral("Expand sidebar"));
    toggle_->setAccessibleName(toggle_->toolTip());
    y += RailMetrics::kToggleHeight + m.toggleBottom + m.tabsPadding;

    separator_ = QRectF();
    const double opacity = textOpacity();
    const bool brief = railBriefUnread();
    for (size_t i = 0; i < tabs_.size(); ++i) {
        WorkspaceTab* t = tabs_[i];
        if (i > 0) y += m.tabSpacing;
        if (t->section().id == "ask") {
            y += m.separatorPadding;
            const double sw = RailMetrics::askSeparatorWidth(expanded_);
            separator_ = QRectF((w - sw) / 2, y, sw, 1);
            y += 1 + m.separatorPadding;
        }
        t->setGeometry(
            QRectF(RailMetrics::kTabLeadingInset, y, w - RailMetrics::kTabLeadingInset, m.rowHeight).toRect());
        t->setLook(expanded_, opacity, brief);
        y += m.rowHeight;
    }

    double bottom = height();
    if (account_) {
        const double pad = RailMetrics::accountPadding(expanded_);
        const double rowWidth =
            expanded_ ? std::max(RoomAccountRow::kCompactWidth, w - 2 * pad) : RoomAccountRow::kCompactWidth;
        bottom -= 16;
        account_->setGeometry(
            QRectF(pad, bottom - RoomAccountRow::kHeight, rowWidth, RoomAccountRow::kHeight).toRect());
        bottom -= RoomAccountRow::kHeight;
    }
    if (badge_) {
        const auto& parts = WorkspaceRailParts::current();
        if (parts.updateBadgeShowing && parts.updateBadgeShowing()) bottom -= 10;
        const double pad = RailMetrics::badgePadding(expanded_);
        const double h = std::max({badge_->sizeHint().height(), badge_->minimumHeight(), 0});
        badge_->setGeometry(QRectF(pad, bottom - h, std::max(0.0, w - 2 * pad), h).toRect());
    }

    if (highlight_->geometry() != rect()) highlight_->setGeometry(rect());
    highlight_->raise();
    // The highlight follows its tab: a new selection slides, anything else
    // (a resize, a width step) moves it at once.
    if (const WorkspaceTab* t = tab(inputs_.selection)) {
        const double target = t->geometry().top();
        const bool slide = highlightFor_ && *highlightFor_ != inputs_.selection;
        if (slide) {
            highlightY_->set(target, railHighlightCurve());
        } else if (!highlightY_->running() || highlightY_->target() != target) {
            if (highlightY_->running()) {
                highlightY_->set(target, railHighlightCurve());
            } else {
                highlightY_->jump(target);
            }
        }
        highlightFor_ = inputs_.selection;
    } else {
        highlightFor_.reset();
    }
    highlight_->refresh();
    // The rail's own drawing (header, toggle label, separator) moves only
    // with its width and rhythm.
    const std::tuple<double, double, bool, QRectF> chrome{w, m.headerTop, expanded_, separator_};
    if (chrome != paintedChrome_) {
        paintedChrome_ = chrome;
        update();
    }
}

void WorkspaceRail::paintToggleLabel(QPainter& p, const QRectF& rect) {
    const QColor muted = CharcoalPalette::silver();
    const QRectF icon(rect.left() + RailMetrics::kHeaderLeading, rect.top(), 32, rect.height());
    if (!StartupPiece::paintCover(p, this, icon.adjusted(8, 8, -8, -8), {true, muted, std::nullopt}))
        SymbolView::paint(p, QStringLiteral("sidebar.left"), 16, muted, icon);
    const double opacity = textOpacity();
    if (opacity <= 0) return;
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.setFont(DisplayFont::systemFont(12, QFont::Medium));
    p.setPen(muted);
    p.drawText(QRectF(icon.right() + 12, rect.top(), rect.right() - icon.right() - 12, rect.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Collapse sidebar"));
    p.restore();
}

void WorkspaceRail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = CharcoalPalette::ink();
    double x = header_.left() + RailMetrics::kHeaderLeading;
    // A missing mark leaves the wordmark alone.
    if (auto mark = MarkArt::shared().image(false, 32)) {
        const QRectF box(x, header_.center().y() - 16, 32, 32);
        if (!StartupPiece::paintCover(p, this, box, {true, ink, std::nullopt}))
            p.drawPixmap(box, *mark, QRectF(mark->rect()));
        x += 32 + 12;
    }
    if (const double opacity = textOpacity(); opacity > 0) {
        p.save();
        p.setOpacity(opacity);
        p.setFont(DisplayFont::font(DisplayFont::name(QFont::DemiBold), 22));
        p.setPen(ink);
        p.drawText(QRectF(x, header_.top(), std::max(0.0, width() - x), header_.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tavik"));
        p.restore();
    }
    if (!separator_.isEmpty()) p.fillRect(separator_, QColor::fromRgbF(1, 1, 1, 0.1f));
}

}  // namespace tavik
