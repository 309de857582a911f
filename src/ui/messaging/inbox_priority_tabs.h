#pragma once
// The views that work the inbox's priority queues: the strip of queue tabs
// with their counts, the two quick filter chips under it, and the empty
// state that stands in for a queue with no conversation. They keep nothing
// of the inbox: the owner hands in what the list was built for and takes
// every tap back through a callback, so a tab or chip changes only when the
// owner sets it again. Tabs and chips wrap onto further rows when narrow.
#include "core/messaging/inbox_filter.h"
#include "core/messaging/inbox_priority_queue.h"
#include "ui/design/os_button.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QLabel;

namespace tavik {

class FlowLayout;
class InboxPriorityQuickFilter;
class InboxPriorityTab;

// Accessibility of the inbox toolbar's capsules: a button read with a
// selected state and, where given, a value ("On" or "Off").
struct InboxCapsuleAccess {
    static void setSelected(QWidget* button, bool selected);
    static void setValue(QWidget* button, const QString& value);
};

class InboxPriorityTabs : public QWidget {
    Q_OBJECT
public:
    explicit InboxPriorityTabs(QWidget* parent = nullptr);
    // The queue the rows on screen were built for and the count per queue
    // (a missing queue counts 0).
    void set(InboxPriorityQueue selected, const std::map<InboxPriorityQueue, std::int64_t>& counts);
    // The tapped queue, also when it is already the selected one.
    std::function<void(InboxPriorityQueue)> select;

    // The tabs on show, in order.
    std::vector<InboxPriorityTab*> shownTabs() const;
    InboxPriorityTab* tab(InboxPriorityQueue queue) const;

    static constexpr double kSpacing = 5;
    static constexpr double kInset = 5;
    static constexpr double kRadius = 17;
    static constexpr int kSide = 12;
    static constexpr int kBottom = 12;

private:
    QWidget* plate_;
    FlowLayout* flow_;
    std::map<InboxPriorityQueue, InboxPriorityTab*> tabs_;
};

// One queue's tab: a capsule with the title and the count.
class InboxPriorityTab : public OSButton {
    Q_OBJECT
public:
    explicit InboxPriorityTab(InboxPriorityQueue queue, QWidget* parent = nullptr);
    void set(std::int64_t count, bool selected);

    InboxPriorityQueue queue() const { return queue_; }
    std::int64_t count() const { return count_; }
    bool selected() const { return selected_; }
    bool hovered() const { return hovered_; }
    QString title() const;
    // The count as shown: the current locale's integer with its grouping.
    QString countText() const;
    // "<title>, <count> conversations", with the count in plain digits.
    QString accessibleLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double kHeight = 29;
    static constexpr double kPadding = 10;
    static constexpr double kGap = 5;

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    InboxPriorityQueue queue_;
    std::int64_t count_ = 0;
    bool selected_ = false;
    bool hovered_ = false;
};

class InboxPriorityQuickFilters : public QWidget {
    Q_OBJECT
public:
    explicit InboxPriorityQuickFilters(QWidget* parent = nullptr);
    // The model's filter and the current member id (empty: unknown, which
    // disables "Assigned to me").
    void set(const InboxFilter& filter, const std::string& actorId);
    // The whole new filter after a tap.
    std::function<void(InboxFilter)> write;

    InboxPriorityQuickFilter* assignedToMe() const { return chips_[0]; }
    InboxPriorityQuickFilter* openReplyWindow() const { return chips_[1]; }

    // What each chip's tap makes of a filter.
    static InboxFilter toggledAssignee(InboxFilter filter, const std::string& actorId);
    static InboxFilter toggledOpenWindow(InboxFilter filter);

    static constexpr double kSpacing = 6;
    static constexpr int kSide = 17;
    static constexpr int kBottom = 12;

private:
    InboxFilter filter_;
    std::string actorId_;
    InboxPriorityQuickFilter* chips_[2];
};

// One quick filter chip: a glyph (a check mark while on) and a title.
class InboxPriorityQuickFilter : public OSButton {
    Q_OBJECT
public:
    InboxPriorityQuickFilter(QString title, QString glyph, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QString title() const { return title_; }
    // "On" or "Off", as read to assistive technology.
    QString accessibleValue() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double kFont = 10;
    static constexpr double kGlyph = 10;
    static constexpr double kGap = 5;
    static constexpr double kPadX = 8;
    static constexpr double kPadY = 6;

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    QString title_;
    QString glyph_;
    bool selected_ = false;
};

// Stands in for the list when the chosen queue has no conversation.
class InboxPriorityEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit InboxPriorityEmptyState(InboxPriorityQueue queue, QWidget* parent = nullptr);
    void setQueue(InboxPriorityQueue queue);
    InboxPriorityQueue queue() const { return queue_; }
    QString title() const;

    static constexpr const char* kNote = "Conversations will appear here when they need attention.";

    static constexpr int kNoteWidth = 240;
    static constexpr int kPadding = 24;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    InboxPriorityQueue queue_;
    QLabel* title_;
    QLabel* note_;
};

}  // namespace tavik
