#pragma once
// The conversation list for large inboxes: a Qt item view over the list's
// lines whose delegate paints headings, conversation rows and placeholder
// rows with the shared row painters, so 100,000 conversations cost the
// handful of rows on screen and no widget per row.
//
// The table keeps no selection, hover or mark state of the inbox: every
// update hands it a complete `InboxTableSpec`. When the new lines have the
// same key and the same identities as the shown ones, only the visible rows
// are painted again and the scroll position stays; otherwise the view is
// reset, and a new key brings the top row into view. A press on a row picks
// it at once; the view's own selection is never used. Rows and placeholders
// are 85 points tall; a heading's height is measured once.
#include "core/messaging/thread_list_lines.h"
#include "core/util/subscription.h"

#include <QTableView>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavik {

struct InboxTableSpec {
    std::shared_ptr<const std::vector<InboxTableLine>> lines;
    std::string key;
    // Lines that keep their identities in order carry the same number, so
    // the table need not compare them; 0: compare.
    std::uint64_t shape = 0;
    std::optional<std::string> selectedId;
    std::optional<std::string> forcedHoverId;
    std::set<std::string> marked;
    double headerHeight = ThreadListGeometry::kHeadingGuess;
    double bottomInset = ThreadListGeometry::kBottom;
    std::function<void(const ThreadRowRef&, Qt::KeyboardModifiers)> pick;
    std::function<void(const InboxHeading&)> toggle;
};

class InboxTable : public QTableView {
    Q_OBJECT
public:
    explicit InboxTable(QWidget* parent = nullptr);
    ~InboxTable() override;

    void apply(InboxTableSpec spec);
    const InboxTableSpec& spec() const { return spec_; }
    const std::vector<InboxTableLine>& lines() const;

    // How a header measures; the kit's header height unless a test says.
    void setHeadingMeasure(std::function<double()> measure) { measure_ = std::move(measure); }
    double lineHeight(int row) const;

    // What the table did, for tests and the benchmark.
    std::uint64_t resets() const { return resets_; }
    std::uint64_t refreshes() const { return refreshes_; }
    std::uint64_t paintedRows() const { return paintedRows_; }
    int hoveredRow() const { return hovered_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    class Lines;
    class Painter;
    void setHovered(int row);
    void sizeHeadings();

    InboxTableSpec spec_;
    Lines* model_;
    Painter* painter_;
    std::function<double()> measure_;
    std::optional<double> headH_;
    int hovered_ = -1;
    int pressedHeading_ = -1;
    std::uint64_t resets_ = 0;
    std::uint64_t refreshes_ = 0;
    std::uint64_t paintedRows_ = 0;
    std::vector<Subscription> watches_;
};

}  // namespace tavik
