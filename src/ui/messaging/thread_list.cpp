#include "ui/messaging/thread_list.h"

#include "core/messaging/inbox_model.h"
#include "ui/design/appearance.h"
#include "ui/design/design_environment.h"
#include "ui/design/lazy_rows.h"
#include "ui/design/os.h"
#include "ui/design/os_text_button.h"
#include "ui/design/placeholder.h"
#include "ui/design/qt_delay_scheduler.h"
#include "ui/design/text_block.h"
#include "ui/messaging/inbox_bulk_bar.h"
#include "ui/messaging/inbox_group_header.h"
#include "ui/messaging/inbox_list_toolbar.h"
#include "ui/messaging/inbox_priority_tabs.h"
#include "ui/messaging/inbox_table.h"
#include "ui/messaging/stage_color.h"
#include "ui/messaging/thread_row.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <unordered_map>

namespace tavik {
namespace {

const char* const kThreadListLineId = "tavik.inbox.line";

QString threadListText(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

// The rounded plate behind the open row. Its colours are fixed: the same in
// the light and the dark look.
class ThreadList::Plate final : public QWidget {
public:
    explicit Plate(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("tavik.inbox.plate"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(QColor(242, 242, 247));
        p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.08f), 1));
        p.drawRoundedRect(r, ThreadRow::kRadius, ThreadRow::kRadius);
    }
};

ThreadList::ThreadList(InboxModel& model, Subscribers<>& changes, Env env, QWidget* parent)
    : QWidget(parent), model_(model), env_(std::move(env)) {
    setObjectName(QStringLiteral("tavik.inbox.list"));
    if (env_.scheduler) {
        scheduler_ = env_.scheduler;
    } else {
        ownScheduler_ = std::make_unique<QtDelayScheduler>();
        scheduler_ = ownScheduler_.get();
    }
    if (!env_.shownAndActive) {
        env_.shownAndActive = [this] {
            return isVisible() && QGuiApplication::applicationState() == Qt::ApplicationActive;
        };
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    toolbar_ = new InboxListToolbar(model_, *scheduler_, this);
    column->addWidget(toolbar_);

    auto* clearSearch = OSTextButton::make({}, QStringLiteral("Clear search"), OS::tavikText(12, QFont::Medium),
                                           [](const QWidget* w) { return DesignEnvironment::resolve(OS::text(), w); });
    QObject::connect(clearSearch, &QAbstractButton::clicked, this, [this] { model_.setQuery({}); });
    searchEmpty_ = emptyState(QStringLiteral("magnifyingglass"), clearSearch, &searchPlaceholder_);
    searchEmpty_->setObjectName(QStringLiteral("tavik.inbox.searchEmpty"));
    column->addWidget(searchEmpty_, 1);

    auto* clearFilter = OSTextButton::make({}, QStringLiteral("Clear the filter"), OS::tavikText(12),
                                           [](const QWidget* w) { return StageColor::of(StageTone::booked, w); });
    QObject::connect(clearFilter, &QAbstractButton::clicked, this, [this] {
        model_.setFilter({});
        model_.reload(true);
    });
    filterEmpty_ = emptyState(QStringLiteral("line.3.horizontal.decrease"), clearFilter, &filterPlaceholder_);
    filterEmpty_->setObjectName(QStringLiteral("tavik.inbox.filterEmpty"));
    column->addWidget(filterEmpty_, 1);

    priorityEmpty_ = new InboxPriorityEmptyState(InboxPriorityQueue::all, this);
    column->addWidget(priorityEmpty_, 1);

    area_ = new QStackedWidget(this);
    scroll_ = new QScrollArea(area_);
    scroll_->setObjectName(QStringLiteral("tavik.inbox.lazy"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    rowsBox_ = new QWidget;
    rowsBox_->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(rowsBox_);
    rows->setContentsMargins(int(ThreadListGeometry::kInset), 0, int(ThreadListGeometry::kInset),
                             int(ThreadListGeometry::kBottom));
    rows->setSpacing(int(ThreadListGeometry::kGap));
    plate_ = new Plate(rowsBox_);
    LazyRows::Options lazy;
    lazy.recycles = false;
    lazy.animatesInsertion = false;
    lazy.spacing = ThreadListGeometry::kGap;
    lazy.page = ThreadListGeometry::kPage;
    lazy.moreTint = DesignEnvironment::resolve(OS::faint(), this);
    lazy.onShown = [this](int n) {
        shownLines_ = n;
        placePlate();
    };
    lazy.viewport = scroll_->viewport();
    lazy_ = new LazyRows(
        std::move(lazy), [this](int index) { return buildLine(index); }, rowsBox_, scheduler_);
    rows->addWidget(lazy_);
    ghostsLayout_ = new QVBoxLayout;
    ghostsLayout_->setSpacing(int(ThreadListGeometry::kGap));
    rows->addLayout(ghostsLayout_);
    rows->addStretch(1);
    scroll_->setWidget(rowsBox_);
    area_->addWidget(scroll_);
    column->addWidget(area_, 1);

    bulk_ = new InboxBulkBar(model_, this);
    column->addWidget(bulk_);

    refreshTimer_ = std::make_unique<InboxPriorityRefresh>(
        *scheduler_, [this] { return env_.shownAndActive(); }, [this] { model_.reload(false); });

    // Notices come before the change: redraw after it, once per burst.
    auto later = [this] {
        if (refreshQueued_) return;
        refreshQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refreshQueued_ = false;
                refresh();
            },
            Qt::QueuedConnection);
    };
    watches_.push_back(changes.add(later));
    watches_.push_back(model_.selection.id.observe([later](const auto&) { later(); }));
    watches_.push_back(model_.collapsed.observe([later](const auto&) { later(); }));
    watches_.push_back(model_.forcedHoverId.observe([later](const auto&) { later(); }));
    connect(&OSAppearance::shared(), &OSAppearance::changed, this, [later] { later(); });
    refresh();
}

ThreadList::~ThreadList() = default;

QWidget* ThreadList::emptyState(const QString& glyph, OSButton* button, Placeholder** placeholder) {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    *placeholder = new Placeholder(glyph, QString(), QStringLiteral(" "), box);
    column->addWidget(*placeholder);
    column->addSpacing(8);
    button->setParent(box);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    box->hide();
    return box;
}

ThreadListView ThreadList::view() const { return ThreadListView::of(model_); }

const std::vector<InboxLine>& ThreadList::lines() { return cache_.lines(view()); }

double ThreadList::listHeight() const {
    if (area_->isVisible() && area_->height() > 0) return area_->height();
    // Not laid out yet: what the column leaves under the toolbar.
    return std::max(0, height() - toolbar_->sizeHint().height());
}

void ThreadList::refresh() {
    const ThreadListView v = view();
    content_ = ThreadListRules::content(v);
    using Content = ThreadListRules::Content;
    searchEmpty_->setVisible(content_ == Content::searchEmpty);
    filterEmpty_->setVisible(content_ == Content::filterEmpty);
    priorityEmpty_->setVisible(content_ == Content::priorityEmpty);
    area_->setVisible(content_ == Content::list);
    if (content_ == Content::searchEmpty) {
        searchPlaceholder_->titleView()->setText(threadListText(ThreadListRules::searchEmptyTitle(v.rowsSegment)));
        searchPlaceholder_->noteView()->setText(threadListText(ThreadListRules::kSearchEmptyNote));
    }
    if (content_ == Content::filterEmpty) {
        filterPlaceholder_->titleView()->setText(threadListText(ThreadListRules::kFilterEmptyTitle));
        filterPlaceholder_->noteView()->setText(
            QString::fromStdString(ThreadListRules::filterEmptyNote(v.hiddenByFilter)));
    }
    if (content_ == Content::priorityEmpty) priorityEmpty_->setQueue(v.rowsPriorityQueue);
    refreshTimer_->segmentIs(model_.segment());

    const bool forced = env_.tableForced.value_or(InboxTableSwitch::forced());
    showsTable_ = ThreadListRules::usesTable(forced, v);
    const std::string key = ThreadListRules::linesKey(v);
    const auto& flat = cache_.lines(v);
    const int ghosts = content_ == Content::list ? ThreadListRules::ghostCount(v, listHeight()) : 0;
    if (showsTable_) {
        if (!table_) {
            table_ = new InboxTable(area_);
            area_->addWidget(table_);
        }
        area_->setCurrentWidget(table_);
        InboxTableSpec spec;
        spec.lines = cache_.tableLines(v, ghosts);
        spec.shape = cache_.tableShape();
        spec.key = key;
        spec.selectedId = model_.selectedId();
        spec.forcedHoverId = model_.forcedHoverId.get();
        spec.marked = model_.marked();
        spec.headerHeight = headerH_;
        spec.bottomInset = ThreadListGeometry::kBottom;
        spec.pick = [this](const ThreadRowRef& row, Qt::KeyboardModifiers mods) { pick(row, mods); };
        spec.toggle = [this](const InboxHeading& h) { toggle(h.id); };
        table_->apply(std::move(spec));
        ghosts_ = ghosts;
    } else {
        area_->setCurrentWidget(scroll_);
        if (key != listKey_) lazy_->setListID(QStringLiteral("inbox.") + QString::fromStdString(key));
        refreshLazy(flat);
        refreshGhosts(ghosts);
        placePlate();
    }
    listKey_ = key;
    bulk_->setVisible(!model_.marked().empty());
}

QWidget* ThreadList::buildLine(int index) {
    const auto& flat = cache_.lines(view());
    if (index < 0 || index >= int(flat.size())) return nullptr;
    const InboxLine& line = flat[std::size_t(index)];
    QWidget* w = nullptr;
    if (line.kind == InboxLine::Kind::head) {
        const std::string id = line.head->id;
        w = new InboxGroupHeader(*line.head, model_.collapsed.get().count(id) > 0, [this, id] { toggle(id); });
    } else {
        ThreadRow row;
        row.m = line.row;
        row.plateBehind = true;
        w = new ThreadRowWidget(row);
    }
    w->setProperty(kThreadListLineId, QString::fromStdString(line.id()));
    w->installEventFilter(this);
    return w;
}

void ThreadList::refreshLazy(const std::vector<InboxLine>& flat) {
    std::vector<QString> ids;
    ids.reserve(flat.size());
    for (const auto& line : flat) ids.push_back(QString::fromStdString(line.id()));
    lazy_->setItems(std::move(ids));
    // Rows already built show the new values; an equal row is not redrawn.
    std::unordered_map<std::string, const InboxLine*> byId;
    for (const auto& line : flat) byId.emplace(line.id(), &line);
    const auto& marked = model_.marked();
    const auto& selected = model_.selectedId();
    const auto& hover = model_.forcedHoverId.get();
    const auto& collapsed = model_.collapsed.get();
    for (QWidget* w : lazy_->builtRows()) {
        auto it = byId.find(w->property(kThreadListLineId).toString().toStdString());
        if (it == byId.end()) continue;
        const InboxLine& line = *it->second;
        if (auto* header = qobject_cast<InboxGroupHeader*>(w)) {
            header->set(*line.head, collapsed.count(line.head->id) > 0);
        } else if (auto* rowWidget = qobject_cast<ThreadRowWidget*>(w)) {
            ThreadRow row;
            row.m = line.row;
            row.selected = selected && *selected == line.row->id;
            row.heldHover = hover && *hover == line.row->id;
            row.marked = marked.count(line.row->id) > 0;
            row.selecting = !marked.empty();
            row.plateBehind = true;
            rowWidget->setRow(std::move(row));
            rowWidget->setAccessibleName(QString::fromStdString(ThreadListRules::accessibilityLabel(*line.row)));
        }
    }
}

void ThreadList::refreshGhosts(int count) {
    if (count == ghosts_ && ghostsLayout_->count() == count) return;
    while (QLayoutItem* item = ghostsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < count; ++i) {
        auto* ghost = new ThreadGhostRow(i, rowsBox_);
        ghost->setFixedHeight(int(ThreadRow::kHeight));
        ghostsLayout_->addWidget(ghost);
    }
    ghosts_ = count;
}

void ThreadList::placePlate() {
    if (showsTable_) {
        plate_->hide();
        return;
    }
    const auto spot =
        ThreadListRules::plateSpot(cache_.lines(view()), model_.selectedId(), model_.marked(), shownLines_, headerH_);
    if (!spot) {
        plate_->hide();
        return;
    }
    plate_->setGeometry(lazy_->x(), lazy_->y() + int(std::lround(spot->y)), lazy_->width(), int(ThreadRow::kHeight));
    plate_->stackUnder(lazy_);
    plate_->show();
}

void ThreadList::toggle(const std::string& groupId) {
    auto collapsed = model_.collapsed.get();
    if (!collapsed.erase(groupId)) collapsed.insert(groupId);
    model_.collapsed.set(std::move(collapsed));
}

void ThreadList::pick(const ThreadRowRef& row, Qt::KeyboardModifiers modifiers) {
    if (!row) return;
    ThreadListRules::pick(model_, row->id, modifiers.testFlag(Qt::ControlModifier),
                          modifiers.testFlag(Qt::ShiftModifier));
}

void ThreadList::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The placeholder count follows the height.
    QMetaObject::invokeMethod(
        this, [this] { refresh(); }, Qt::QueuedConnection);
}

bool ThreadList::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return QWidget::eventFilter(watched, event);
    if (auto* header = qobject_cast<InboxGroupHeader*>(w)) {
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && header->height() > 0 &&
            header->isVisible()) {
            // The last heading that came on screen sets the heading height.
            if (header->height() != int(headerH_)) {
                headerH_ = header->height();
                placePlate();
            }
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !w->rect().contains(e->position().toPoint())) return false;
        if (auto* rowWidget = qobject_cast<ThreadRowWidget*>(w)) {
            pick(rowWidget->row().m, e->modifiers());
            return true;
        }
    }
    return false;
}

}  // namespace tavik
