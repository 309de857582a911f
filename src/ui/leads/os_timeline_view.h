#pragma once
// One lead's activity timeline: an overview, the filter bar and a scrolling
// column of day headers and event rows hung on a vertical spine. Days fold
// and unfold; an empty state says what is missing. The view owns its model,
// loads it on showing, keeps it current while on screen, and follows the
// filter named by the "tavik.inbox.timelineFilter" notification.
//
// Also here: the small pieces the rows are made of (the spine, the glyph
// tile, the timeline constants with the short duration text, and the tone
// and art of an event kind). Main thread only.
#include "core/leads/timeline_filter.h"
#include "core/leads/timeline_model.h"
#include "core/messaging/stage_tone.h"
#include "core/util/subscription.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tavik {

class LazyRows;
class LeadPanelEmpty;
class TimelineOverview;
class TimelineFilters;

// The timeline's constants.
struct TL {
    // From the row's leading edge to the 1-point spine line.
    static constexpr double spineX = 19.5;
    // The spine's colour: the shared neutral at strength 0.17.
    static QColor line();
    // A duration in seconds as "12s", "5m", "3h" or "2d" (whole units,
    // truncated). Negative, NaN and anything past the 64-bit range are
    // clamped first: NaN and negatives read "0s", +inf the largest day count.
    static std::string elapsed(double seconds);
};

struct TimelineGlyph {
    // The key of the default stage whose label or key is `title`; else `title`.
    static std::string rawStage(const std::string& title);
    static std::optional<StageTone> tone(const std::string& kind, const std::string& title);
    // The art of the kinds drawn with their own picture, when there is one.
    static std::optional<std::string> art(const std::string& kind, const std::string& title);
};

// The connecting line behind a row: above the tile's gap and below it.
class Spine : public QWidget {
    Q_OBJECT
public:
    Spine(bool above, bool below, double gapTop, double gapHeight, QWidget* parent = nullptr);
    bool above() const { return above_; }
    bool below() const { return below_; }
    void set(bool above, bool below);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool above_, below_;
    double gapTop_, gapHeight_;
};

// An event's 40-point tile: its own art on a light square when the kind has
// one, else the lead-panel mark of the kind in the kind's tone.
class GlyphTile : public QWidget {
    Q_OBJECT
public:
    GlyphTile(const std::string& kind, const std::string& title, QWidget* parent = nullptr);
    // The art drawn, or none when the tile shows a mark.
    const std::optional<std::string>& art() const { return art_; }
    QColor tone() const { return tone_; }
    static constexpr double kSide = 40;
    static QColor artSquare();  // sRGB 242, 242, 247 in both looks

    QSize sizeHint() const override { return {int(kSide), int(kSide)}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<std::string> art_;
    QColor tone_;
};

// The empty state of the timeline for a lead, a filter and whether the lead
// has any events at all.
class TimelineEmpty : public QWidget {
    Q_OBJECT
public:
    TimelineEmpty(const std::string& personId, TimelineFilter filter, bool anyEvents, QWidget* parent = nullptr);
    static QString titleFor(const std::string& personId, TimelineFilter filter, bool anyEvents);
    static QString noteFor(const std::string& personId, TimelineFilter filter, bool anyEvents);
    QString title() const { return title_; }
    QString note() const { return note_; }

private:
    QString title_, note_;
};

class OSTimelineView : public QWidget {
    Q_OBJECT
public:
    // The notification that switches the open timeline to a filter, named
    // (case-insensitively) by its label in the "object" entry.
    static constexpr const char* kFilterNotice = "tavik.inbox.timelineFilter";

    OSTimelineView(std::string personId, std::string name, QWidget* parent = nullptr,
                   std::optional<TimelineModel::Env> env = std::nullopt);
    ~OSTimelineView() override;

    // Another lead: every day unfolds and the model loads the new person;
    // observing and the filter stay as they are.
    void setPersonId(std::string personId);
    const std::string& personId() const { return personId_; }
    TimelineModel& model() { return *model_; }
    const std::set<double>& folded() const { return folded_; }
    void toggleDay(double key);

    // The filter a notification's text names: its label in any letter case,
    // or "all" for `all`.
    static std::optional<TimelineFilter> filterNamed(const std::string& text);

    // What is on show, for tests.
    TimelineEmpty* emptyState() const;
    TimelineOverview* overview() const { return overview_; }
    TimelineFilters* filterBar() const { return filters_; }
    // The ids of the lines listed (headers, and events of unfolded days).
    const std::vector<QString>& listedIds() const { return listed_; }
    // A built line by its id (headers are `DayHeader`, events `EventRow`).
    QWidget* line(const QString& id) const;
    // The stagger index of the line at a position of the model's items.
    static int staggerIndex(int position) { return position + 2 < 5 ? position + 2 : 5; }

    // The timeline takes all the height it is given: hosts that place their
    // body at its preferred height get a full column, whose list scrolls.
    QSize sizeHint() const override { return {360, kTallest}; }
    bool hasHeightForWidth() const override { return false; }
    static constexpr int kTallest = 4000;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void refresh();
    QWidget* buildLine(int listedIndex);

    std::string personId_;
    std::string name_;
    std::shared_ptr<TimelineModel> model_;
    std::set<double> folded_;

    QVBoxLayout* column_ = nullptr;
    TimelineEmpty* soleEmpty_ = nullptr;
    QWidget* full_ = nullptr;
    TimelineOverview* overview_ = nullptr;
    TimelineFilters* filters_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    TimelineEmpty* listEmpty_ = nullptr;
    LazyRows* rows_ = nullptr;

    std::vector<QString> listed_;
    std::vector<int> listedPositions_;  // position of each listed line in the model's items
    std::map<QString, QPointer<QWidget>> built_;
    Subscription modelChanged_;
    Subscription filterNotice_;
};

}  // namespace tavik
