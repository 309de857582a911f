#include "ui/messaging/inbox_table.h"

#include "core/messaging/window_clock.h"
#include "ui/design/appearance.h"
#include "ui/design/design_environment.h"
#include "ui/messaging/avatar.h"
#include "ui/messaging/inbox_group_header.h"
#include "ui/messaging/thread_row.h"
#include "ui/messaging/window_clock_driver.h"

#include <QAbstractListModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace tavik {

// The lines as the view counts them; the painter reads them directly.
class InboxTable::Lines final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !lines_ ? 0 : int(lines_->size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::AccessibleTextRole && role != Qt::DisplayRole) return {};
        const InboxTableLine* line = at(index.row());
        if (!line) return {};
        if (line->kind == InboxLine::Kind::row)
            return QString::fromStdString(ThreadListRules::accessibilityLabel(*line->row));
        if (line->kind == InboxLine::Kind::head) return QString::fromStdString(line->head->title);
        return {};
    }
    // A row line whose handle the list's next lines took is not shown.
    const InboxTableLine* at(int row) const {
        if (!lines_ || row < 0 || row >= int(lines_->size())) return nullptr;
        const InboxTableLine& line = (*lines_)[std::size_t(row)];
        if ((line.kind == InboxLine::Kind::row && !line.row) || (line.kind == InboxLine::Kind::head && !line.head))
            return nullptr;
        return &line;
    }
    const std::vector<InboxTableLine>& all() const {
        static const std::vector<InboxTableLine> none;
        return lines_ ? *lines_ : none;
    }
    // Same shape: the lines change under the view without a reset.
    void swap(std::shared_ptr<const std::vector<InboxTableLine>> lines) { lines_ = std::move(lines); }
    void reset(std::shared_ptr<const std::vector<InboxTableLine>> lines) {
        beginResetModel();
        lines_ = std::move(lines);
        endResetModel();
    }

private:
    std::shared_ptr<const std::vector<InboxTableLine>> lines_;
};

class InboxTable::Painter final : public QStyledItemDelegate {
public:
    explicit Painter(InboxTable& table) : QStyledItemDelegate(&table), table_(table) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const InboxTableLine* line = table_.model_->at(index.row());
        if (!line) return;
        ++table_.paintedRows_;
        const Appearance look = DesignEnvironment::appearance(&table_);
        const QRectF rect(option.rect.left(), option.rect.top(), option.rect.width(), option.rect.height());
        const InboxTableSpec& spec = table_.spec_;
        switch (line->kind) {
            case InboxLine::Kind::row: {
                const std::string& id = line->row->id;
                ThreadRow row;
                row.m = line->row;
                row.selected = spec.selectedId && *spec.selectedId == id;
                row.heldHover = spec.forcedHoverId && *spec.forcedHoverId == id;
                row.marked = spec.marked.count(id) > 0;
                row.selecting = !spec.marked.empty();
                ThreadRowPaint env;
                env.look = look;
                env.pointerHover = table_.hovered_ == index.row();
                env.now = WindowClock::shared().now();
                row.paint(*p, QRectF(rect.left(), rect.top(), rect.width(), ThreadRow::kHeight), env);
                return;
            }
            case InboxLine::Kind::ghost:
                ThreadGhostRow::paint(*p, QRectF(rect.left(), rect.top(), rect.width(), ThreadRow::kHeight),
                                      line->ghost, look);
                return;
            case InboxLine::Kind::head: {
                const InboxHeading& h = *line->head;
                InboxGroupHeader::paint(*p, QRectF(rect.left(), rect.top(), rect.width(), InboxGroupHeader::height()),
                                        QString::fromStdString(h.title), int(h.count), h.tone, line->collapsed ? 0 : 1,
                                        look);
                return;
            }
        }
    }

private:
    InboxTable& table_;
};

InboxTable::InboxTable(QWidget* parent)
    : QTableView(parent),
      model_(new Lines(this)),
      painter_(new Painter(*this)),
      measure_([] { return InboxGroupHeader::height(); }) {
    setObjectName(QStringLiteral("tavik.inbox.table"));
    setModel(model_);
    setItemDelegate(painter_);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(int(ThreadListGeometry::kRowSpace));
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setWordWrap(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTableView { background: transparent; }"));

    // Rows follow the reply-window clock, decoded pictures and the look.
    WindowClockDriver::start();
    watches_.push_back(WindowClock::shared().now().observe([this](double) { viewport()->update(); }));
    watches_.push_back(Avatar::decodes().observe([this](std::int64_t) { viewport()->update(); }));
    connect(&OSAppearance::shared(), &OSAppearance::changed, viewport(), qOverload<>(&QWidget::update));
}

InboxTable::~InboxTable() = default;

const std::vector<InboxTableLine>& InboxTable::lines() const { return model_->all(); }

namespace {

bool inboxTableSameIdentities(const std::vector<InboxTableLine>& a, const std::vector<InboxTableLine>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].sameIdentity(b[i])) return false;
    return true;
}

}  // namespace

void InboxTable::apply(InboxTableSpec spec) {
    const bool hadSpec = bool(spec_.lines) || !spec_.key.empty() || resets_ > 0;
    const bool sameKey = hadSpec && spec_.key == spec.key;
    if (!spec.lines) spec.lines = std::make_shared<const std::vector<InboxTableLine>>();
    bool sameShape = false;
    if (sameKey && spec.shape != 0 && spec_.shape != 0)
        sameShape = spec.shape == spec_.shape;
    else if (sameKey)
        sameShape = spec.lines == spec_.lines || inboxTableSameIdentities(lines(), *spec.lines);
    setViewportMargins(0, 0, 0, int(spec.bottomInset));
    spec_ = std::move(spec);
    if (sameShape) {
        // Nothing moves: the rows on screen are painted again from the new lines.
        model_->swap(spec_.lines);
        ++refreshes_;
        viewport()->update();
        return;
    }
    model_->reset(spec_.lines);
    ++resets_;
    sizeHeadings();
    if (!sameKey) scrollToTop();
}

double InboxTable::lineHeight(int row) const {
    const InboxTableLine* line = model_->at(row);
    if (!line) return 1;
    if (line->kind != InboxLine::Kind::head) return ThreadListGeometry::kRowSpace;
    return headH_ ? *headH_ + ThreadListGeometry::kGap : ThreadListRules::headingLine(0, spec_.headerHeight);
}

void InboxTable::sizeHeadings() {
    const auto& all = lines();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind != InboxLine::Kind::head) continue;
        if (!headH_) {
            // Measured once in the table's life; every later heading reuses it.
            headH_ =
                ThreadListRules::headingLine(measure_ ? measure_() : 0, spec_.headerHeight) - ThreadListGeometry::kGap;
        }
        verticalHeader()->resizeSection(int(i), int(std::lround(*headH_ + ThreadListGeometry::kGap)));
    }
}

void InboxTable::mousePressEvent(QMouseEvent* e) {
    pressedHeading_ = -1;
    if (e->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(e);
        return;
    }
    const int row = rowAt(int(e->position().y()));
    const InboxTableLine* line = model_->at(row);
    if (line && line->kind == InboxLine::Kind::row) {
        // Picked on the press; the row itself never sees it.
        const ThreadRowRef picked = line->row;
        if (spec_.pick) spec_.pick(picked, e->modifiers());
        e->accept();
        return;
    }
    if (line && line->kind == InboxLine::Kind::head) pressedHeading_ = row;
    e->accept();
}

void InboxTable::mouseReleaseEvent(QMouseEvent* e) {
    const int row = rowAt(int(e->position().y()));
    const InboxTableLine* line = model_->at(row);
    if (e->button() == Qt::LeftButton && row == pressedHeading_ && line && line->kind == InboxLine::Kind::head) {
        const InboxHeading heading = *line->head;
        pressedHeading_ = -1;
        if (spec_.toggle) spec_.toggle(heading);
    }
    pressedHeading_ = -1;
    e->accept();
}

void InboxTable::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void InboxTable::mouseMoveEvent(QMouseEvent* e) {
    const int row = rowAt(int(e->position().y()));
    const InboxTableLine* line = model_->at(row);
    setHovered(line && line->kind == InboxLine::Kind::row ? row : -1);
    e->accept();
}

void InboxTable::leaveEvent(QEvent* e) {
    setHovered(-1);
    QTableView::leaveEvent(e);
}

void InboxTable::setHovered(int row) {
    if (row == hovered_) return;
    const int was = hovered_;
    hovered_ = row;
    for (int r : {was, row}) {
        if (r < 0) continue;
        const int y = rowViewportPosition(r);
        viewport()->update(QRect(0, y - 40, viewport()->width(), rowHeight(r) + 80));
    }
}

}  // namespace tavik
