#pragma once
// The pieces of a lead's timeline column: the overview card with its three
// figures, the filter bar with its pop-up menu, the day header that folds its
// day, and the event row with what it may carry under its title (a resource
// card for links and videos, a record card for calls and payments, the
// assigned teammate's chip, or a detail line) and its time line. They hold
// no state beyond their inputs and read nothing from the database.
#include "core/leads/timeline_filter.h"
#include "core/messaging/timeline_event.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QLabel;
class QMenu;

namespace tavik {

class OSButton;
class Spine;
class TextBlock;

class TimelineOverview : public QWidget {
    Q_OBJECT
public:
    TimelineOverview(std::optional<std::string> contact, std::array<int, 3> counts, QWidget* parent = nullptr);
    void set(const std::optional<std::string>& contact, const std::array<int, 3>& counts);
    static QString contactLine(const std::optional<std::string>& contact);
    // The figures as shown, in order: sends, clicks, calls booked.
    QStringList figures() const;
    QString contactText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TextBlock* contact_;
    std::array<QLabel*, 3> values_{};
};

class TimelineFilters : public QWidget {
    Q_OBJECT
public:
    // `choose` writes a picked filter back to the model.
    TimelineFilters(TimelineFilter active, std::map<TimelineFilter, int> counts,
                    std::function<void(TimelineFilter)> choose, QWidget* parent = nullptr);
    void set(TimelineFilter active, std::map<TimelineFilter, int> counts);

    struct MenuItem {
        TimelineFilter filter;
        QString text;    // "Calls · 3"
        QString symbol;  // "checkmark" for the active filter, else the filter's glyph
    };
    std::vector<MenuItem> menuItems() const;
    // The menu as it pops up; picking an entry writes its filter.
    QMenu* makeMenu(QWidget* parent) const;
    OSButton* button() const { return button_; }
    QString countText() const;
    void choose(TimelineFilter filter) const;

private:
    int count(TimelineFilter f) const;

    TimelineFilter active_;
    std::map<TimelineFilter, int> counts_;
    std::function<void(TimelineFilter)> choose_;
    OSButton* button_;
    QLabel* count_;
};

class DayHeader : public QWidget {
    Q_OBJECT
public:
    struct Value {
        QString label;
        int count = 0;
        bool folded = false;
        bool spine = false;  // compared only; the header draws no spine
        bool operator==(const Value&) const = default;
    };
    DayHeader(Value value, std::function<void()> tap, QWidget* parent = nullptr);
    // Applies a new value; an equal one changes nothing. The tap is replaced.
    void set(Value value, std::function<void()> tap);
    const Value& value() const { return value_; }
    static QString accessibleText(const Value& v);
    // The chevron's turn in degrees: -90 when folded (pointing right), else 0.
    double chevronTurn() const { return value_.folded ? -90 : 0; }
    OSButton* button() const { return button_; }

private:
    Value value_;
    std::function<void()> tap_;
    OSButton* button_;
};

class EventRow : public QWidget {
    Q_OBJECT
public:
    struct Value {
        TimelineEvent e;
        bool spineAbove = false;
        bool spineBelow = false;
        bool operator==(const Value&) const = default;
    };
    enum class Attachment { none, resource, record, assignment, detail };

    explicit EventRow(Value value, QWidget* parent = nullptr);
    // Applies a new value; an equal one keeps the row as it is (no redraw).
    void set(Value value);
    const Value& value() const { return value_; }
    // How many times the row was built from a value.
    int builds() const { return builds_; }

    static Attachment attachmentFor(const TimelineEvent& e);
    Attachment attachment() const { return attachment_; }
    // The texts the row shows, top to bottom.
    QStringList texts() const;
    // The time line: side by side, or stacked when the row is too narrow.
    bool timeStacked() const;
    QWidget* attachmentView() const { return attachmentView_; }
    Spine* spine() const { return spine_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void build();
    void placeSpine();

    Value value_;
    int builds_ = 0;
    Attachment attachment_ = Attachment::none;
    QWidget* body_ = nullptr;
    QWidget* attachmentView_ = nullptr;
    QWidget* time_ = nullptr;
    Spine* spine_ = nullptr;
};

// Links, videos and their clicks: the picture, the title, the host and a
// button that opens the original address in the browser (http and https only).
class TimelineResourceCard : public QWidget {
    Q_OBJECT
public:
    explicit TimelineResourceCard(const TimelineEvent& e, QWidget* parent = nullptr);
    static QString hostLine(const TimelineEvent& e);
    // Opens `target` through the desktop's opener when it is an http(s) address.
    static bool open(const std::string& target);
    bool hasPicture() const { return hasPicture_; }
    OSButton* button() const { return button_; }

private:
    bool hasPicture_ = false;
    OSButton* button_;
};

// Calls and payments: a symbol and a label over the record line.
class TimelineRecordCard : public QWidget {
    Q_OBJECT
public:
    explicit TimelineRecordCard(const TimelineEvent& e, QWidget* parent = nullptr);
    QString symbol() const { return symbol_; }
    QString label() const { return label_; }
    QString line() const { return line_; }
    QLabel* lineLabel() const { return lineLabel_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_, label_, line_;
    QLabel* lineLabel_ = nullptr;
};

}  // namespace tavik
