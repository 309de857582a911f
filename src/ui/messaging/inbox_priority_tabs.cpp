#include "ui/messaging/inbox_priority_tabs.h"

#include "ui/design/design_environment.h"
#include "ui/design/flow_layout.h"
#include "ui/design/number_text.h"
#include "ui/design/os.h"
#include "ui/design/row_hover.h"
#include "ui/design/symbol_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavik {
namespace {

constexpr const char* kAxSelected = "tavikAxSelected";
constexpr const char* kAxValue = "tavikAxValue";

// A capsule read as a button that can be pressed, with its selected state
// and its value.
class CapsuleAccessible : public QAccessibleWidget {
public:
    explicit CapsuleAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = widget()->property(kAxSelected).toBool();
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return widget()->property(kAxValue).toString();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled()) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && widget()->isEnabled()) {
            if (auto* button = qobject_cast<QAbstractButton*>(widget())) button->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* capsuleAccessFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || !object->property(kAxSelected).isValid()) return nullptr;
    return new CapsuleAccessible(static_cast<QWidget*>(object));
}

void installCapsuleAccess() {
    static const bool installed = [] {
        QAccessible::installFactory(capsuleAccessFactory);
        return true;
    }();
    (void)installed;
}

void announceState(QWidget* w, bool selectedChanged) {
    if (!QAccessible::isActive()) return;
    if (selectedChanged) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(w, changed);
        QAccessible::updateAccessibility(&event);
    }
}

const QFont& tabTitleFont() {
    static const QFont f = OS::tavikText(11, QFont::Medium);
    return f;
}
const QFont& tabCountFont() {
    static const QFont f = OS::tavikNumber(10, QFont::DemiBold);
    return f;
}
const QFont& chipFont() {
    static const QFont f = OS::tavikText(InboxPriorityQuickFilter::kFont, QFont::Medium);
    return f;
}

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// Draws the owner's rounded field behind the flow of tabs.
class TabPlate : public QWidget {
public:
    explicit TabPlate(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DesignEnvironment::resolve(OS::field(), this));
        const double r = std::min(InboxPriorityTabs::kRadius, height() / 2.0);
        p.drawRoundedRect(QRectF(rect()), r, r);
    }
};

}  // namespace

void InboxCapsuleAccess::setSelected(QWidget* button, bool selected) {
    installCapsuleAccess();
    const QVariant before = button->property(kAxSelected);
    button->setProperty(kAxSelected, selected);
    announceState(button, before.isValid() && before.toBool() != selected);
}

void InboxCapsuleAccess::setValue(QWidget* button, const QString& value) {
    installCapsuleAccess();
    button->setProperty(kAxValue, value);
}

// ---- One tab ----

InboxPriorityTab::InboxPriorityTab(InboxPriorityQueue queue, QWidget* parent) : OSButton(parent), queue_(queue) {
    useFeedback({.shape = OSFeedbackShape::capsule(), .hover = true});
    setHitShape(OSFeedbackShape::capsule());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QString::fromUtf8(InboxPriorityQueues::explanation(queue_).data(),
                                 qsizetype(InboxPriorityQueues::explanation(queue_).size())));
    InboxCapsuleAccess::setSelected(this, false);  // first: the accessibility is made once
    setAccessibleName(accessibleLabel());
    RowHover::attach(this, [this](bool on) {
        if (on == hovered_) return;
        hovered_ = on;
        update();
    });
}

QString InboxPriorityTab::title() const {
    const auto t = InboxPriorityQueues::title(queue_);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

QString InboxPriorityTab::countText() const { return QLocale().toString(qint64(count_)); }

QString InboxPriorityTab::accessibleLabel() const {
    return title() + QStringLiteral(", ") + QString::number(count_) + QStringLiteral(" conversations");
}

void InboxPriorityTab::set(std::int64_t count, bool selected) {
    const bool resize = count != count_;
    count_ = count;
    if (selected != selected_) {
        selected_ = selected;
        InboxCapsuleAccess::setSelected(this, selected_);
    }
    setAccessibleName(accessibleLabel());
    if (resize) updateGeometry();
    update();
}

QSize InboxPriorityTab::sizeHint() const {
    const double w = kPadding + QFontMetricsF(tabTitleFont()).horizontalAdvance(title()) + kGap +
                     NumberText::width(tabCountFont(), countText()) + kPadding;
    return {int(std::ceil(w)), int(kHeight)};
}

void InboxPriorityTab::paintLabel(QPainter& p, const QRectF& r) {
    const QColor text = DesignEnvironment::resolve(OS::text(), this);
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    if (selected_) {
        p.fillPath(capsule, text);
    } else if (hovered_) {
        p.fillPath(capsule, withAlpha(text, 0.06));
    }
    const QColor ink = selected_ ? DesignEnvironment::resolve(OS::pane(), this) : text;
    const QRectF line = r.adjusted(kPadding, 0, -kPadding, 0);
    const QFontMetricsF m(tabTitleFont());
    const double titleWidth = m.horizontalAdvance(title());
    p.setFont(tabTitleFont());
    p.setPen(ink);
    p.drawText(QRectF(line.left(), line.top(), titleWidth + 1, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
               title());
    p.setPen(withAlpha(ink, selected_ ? 0.8 : 0.65));
    NumberText::draw(p, QRectF(line.left() + titleWidth + kGap, line.top(), line.width(), line.height()),
                     tabCountFont(), countText());
}

// ---- The strip ----

InboxPriorityTabs::InboxPriorityTabs(QWidget* parent)
    : QWidget(parent), plate_(new TabPlate(this)), flow_(new FlowLayout(kSpacing)) {
    setAccessibleName(QStringLiteral("Priority queues"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSide, 0, kSide, kBottom);
    column->setSpacing(0);
    flow_->setContentsMargins(int(kInset), int(kInset), int(kInset), int(kInset));
    plate_->setLayout(flow_);
    column->addWidget(plate_);
    // Every queue has its tab from the start, in tab order; `set` shows the
    // ones to offer, so a tab keeps its hover while counts change.
    for (InboxPriorityQueue q : InboxPriorityQueues::kAll) {
        auto* tab = new InboxPriorityTab(q, plate_);
        connect(tab, &QAbstractButton::clicked, this, [this, q] {
            if (select) select(q);
        });
        flow_->addWidget(tab);
        tabs_[q] = tab;
    }
    set(InboxPriorityQueue::all, {});
}

void InboxPriorityTabs::set(InboxPriorityQueue selected, const std::map<InboxPriorityQueue, std::int64_t>& counts) {
    const auto visible = InboxPriorityQueues::visible(counts, selected);
    for (auto& [q, tab] : tabs_) {
        const auto found = counts.find(q);
        tab->set(found == counts.end() ? 0 : found->second, q == selected);
        tab->setVisible(std::find(visible.begin(), visible.end(), q) != visible.end());
    }
    flow_->invalidate();
    updateGeometry();
}

std::vector<InboxPriorityTab*> InboxPriorityTabs::shownTabs() const {
    std::vector<InboxPriorityTab*> out;
    for (InboxPriorityQueue q : InboxPriorityQueues::kAll)
        if (!tabs_.at(q)->isHidden()) out.push_back(tabs_.at(q));
    return out;
}

InboxPriorityTab* InboxPriorityTabs::tab(InboxPriorityQueue queue) const { return tabs_.at(queue); }

// ---- Quick filters ----

InboxPriorityQuickFilter::InboxPriorityQuickFilter(QString title, QString glyph, QWidget* parent)
    : OSButton(parent), title_(std::move(title)), glyph_(std::move(glyph)) {
    useFeedback({.shape = OSFeedbackShape::capsule(), .hover = true});
    setHitShape(OSFeedbackShape::capsule());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Before anything asks for the chip's accessibility, which is made once.
    InboxCapsuleAccess::setSelected(this, false);
    InboxCapsuleAccess::setValue(this, accessibleValue());
    setAccessibleName(title_);
}

void InboxPriorityQuickFilter::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    InboxCapsuleAccess::setSelected(this, selected_);
    InboxCapsuleAccess::setValue(this, accessibleValue());
    update();
}

QString InboxPriorityQuickFilter::accessibleValue() const {
    return selected_ ? QStringLiteral("On") : QStringLiteral("Off");
}

QSize InboxPriorityQuickFilter::sizeHint() const {
    const QFontMetricsF m(chipFont());
    const double w = kPadX + kGlyph + kGap + m.horizontalAdvance(title_) + kPadX;
    const double h = kPadY + std::max(m.height(), kGlyph) + kPadY;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void InboxPriorityQuickFilter::paintLabel(QPainter& p, const QRectF& r) {
    const QColor text = DesignEnvironment::resolve(OS::text(), this);
    const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);  // the border lies inside the edge
    const double radius = box.height() / 2;
    if (selected_) {
        p.setPen(Qt::NoPen);
        p.setBrush(DesignEnvironment::resolve(OS::field(), this));
        p.drawRoundedRect(box, radius, radius);
    }
    p.setPen(QPen(withAlpha(text, selected_ ? 0.18 : 0.08), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, radius, radius);

    const QColor ink = selected_ ? text : DesignEnvironment::resolve(OS::dim(), this);
    const QRectF line = r.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    SymbolView::paint(p, selected_ ? QStringLiteral("checkmark.circle.fill") : glyph_, kGlyph, ink,
                      QRectF(line.left(), line.center().y() - kGlyph / 2, kGlyph, kGlyph));
    p.setFont(chipFont());
    p.setPen(ink);
    p.drawText(line.adjusted(kGlyph + kGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title_);
}

InboxPriorityQuickFilters::InboxPriorityQuickFilters(QWidget* parent) : QWidget(parent) {
    auto* flow = new FlowLayout(kSpacing, this);
    flow->setContentsMargins(kSide, 0, kSide, kBottom);
    chips_[0] =
        new InboxPriorityQuickFilter(QStringLiteral("Assigned to me"), QStringLiteral("person.crop.circle"), this);
    chips_[1] = new InboxPriorityQuickFilter(QStringLiteral("Open reply window"), QStringLiteral("clock"), this);
    chips_[1]->setToolTip(QStringLiteral("Only show conversations whose standard reply window is still open."));
    for (auto* chip : chips_) flow->addWidget(chip);
    connect(chips_[0], &QAbstractButton::clicked, this, [this] {
        if (write) write(toggledAssignee(filter_, actorId_));
    });
    connect(chips_[1], &QAbstractButton::clicked, this, [this] {
        if (write) write(toggledOpenWindow(filter_));
    });
    set(InboxFilter{}, std::string());
}

void InboxPriorityQuickFilters::set(const InboxFilter& filter, const std::string& actorId) {
    filter_ = filter;
    actorId_ = actorId;
    chips_[0]->setSelected(!actorId_.empty() && filter_.assignee == actorId_);
    chips_[0]->setEnabled(!actorId_.empty());
    chips_[1]->setSelected(filter_.openWindowOnly);
}

InboxFilter InboxPriorityQuickFilters::toggledAssignee(InboxFilter filter, const std::string& actorId) {
    if (actorId.empty()) return filter;
    if (filter.assignee == actorId) {
        filter.assignee.reset();
    } else {
        filter.assignee = actorId;
    }
    return filter;
}

InboxFilter InboxPriorityQuickFilters::toggledOpenWindow(InboxFilter filter) {
    filter.openWindowOnly = !filter.openWindowOnly;
    return filter;
}

// ---- Empty state ----

InboxPriorityEmptyState::InboxPriorityEmptyState(InboxPriorityQueue queue, QWidget* parent)
    : QWidget(parent), queue_(queue), title_(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(10);
    column->addStretch(1);
    auto* glyph =
        new SymbolView(QStringLiteral("checkmark.circle"), 25, DesignEnvironment::resolve(OS::dim(), this), this);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    title_->setFont(OS::tavikText(14, QFont::Medium));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    QPalette titleInk = title_->palette();
    titleInk.setColor(QPalette::WindowText, DesignEnvironment::resolve(OS::text(), this));
    title_->setPalette(titleInk);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    note_ = new QLabel(QString::fromUtf8(kNote), this);
    note_->setFont(OS::tavikText(12));
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    note_->setFixedWidth(kNoteWidth);
    QPalette noteInk = note_->palette();
    noteInk.setColor(QPalette::WindowText, DesignEnvironment::resolve(OS::dim(), this));
    note_->setPalette(noteInk);
    column->addWidget(note_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    setQueue(queue);
}

void InboxPriorityEmptyState::resizeEvent(QResizeEvent* e) {
    // The note wraps at 240 points, or sooner when the list is narrower.
    note_->setFixedWidth(std::max(0, std::min(kNoteWidth, width() - 2 * kPadding)));
    QWidget::resizeEvent(e);
}

void InboxPriorityEmptyState::setQueue(InboxPriorityQueue queue) {
    queue_ = queue;
    title_->setText(title());
}

QString InboxPriorityEmptyState::title() const {
    const auto t = InboxPriorityQueues::emptyTitle(queue_);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

}  // namespace tavik
