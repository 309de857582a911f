#pragma once
// The send-time scheduler card above the composer's input field: a month
// calendar whose pickable days run from today to the reply window's last
// day, a typed 12-hour time with an AM/PM switch, the zone and window lines,
// the choice between sending anyway and cancelling when the lead writes
// first, and the "Schedule message" button. It keeps no state of its own:
// everything lives in the composer's ComposerSchedule, which it reads and
// drives. The window's end is read afresh on every redraw, and a slow timer
// on the composer's DelayScheduler redraws while the card is shown, so a
// window that closes while the card is open disables the button.
// Main thread only.
#include "core/util/subscription.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace tavik {

class ComposerModel;
class ComposerSchedule;
class DelayScheduler;
class OSPillButton;

class SchedulerCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCalendarWidth = 224;
    static constexpr double kRadius = 26;
    static constexpr double kPad = 20;
    static constexpr double kOuter = 10;  // left, right and below the card
    // Below this width the time pane goes under the calendar.
    static constexpr int kTwoColumnsWidth = 560;
    static constexpr double kShadowRadius = 16;
    static constexpr double kShadowDrop = 6;
    // While shown, the card redraws this often (the window may close meanwhile).
    static constexpr double kRedrawSeconds = 30;

    static constexpr const char* kTitle = "Schedule message";
    static constexpr const char* kSubtitle = "Choose the moment. Tavik sends it, even when you're offline.";
    static constexpr const char* kWaiting =
        "Waiting for their reply. Instagram requires a new message from them before you can send.";
    static constexpr const char* kEarlier = "Choose an earlier time. You can reply until ";
    static constexpr const char* kUntil = "Available to send until ";
    static constexpr const char* kLocalTime = "Your local time · ";

    // The month grid from plain inputs: `lead` blank cells, then the days 1
    // to `days`, cut into rows of seven; the last row filled up with blanks.
    // 0 is a blank cell.
    static std::vector<std::vector<int>> monthRows(int lead, int days);

    SchedulerCard(ComposerModel& model, DelayScheduler& delays, QWidget* parent = nullptr);
    ~SchedulerCard() override;

    // Everything drawn from the state, now.
    void refresh();

    // One day cell as drawn.
    struct Day {
        int day = 0;
        bool pickable = false;
        bool selected = false;
    };
    std::vector<Day> days() const;
    // The grid's rows of day numbers (0: blank), as drawn.
    std::vector<std::vector<int>> rows() const { return rows_; }
    QStringList heads() const;
    QString monthTitle() const;
    QString windowLine() const;
    bool windowWarns() const { return windowWarns_; }
    QString statusLine() const;
    QString zoneLine() const;
    QString summary() const;

    OSPillButton* scheduleButton() const { return button_; }
    QLineEdit* timeField() const { return time_; }
    QAbstractButton* amButton() const { return am_; }
    QAbstractButton* pmButton() const { return pm_; }
    QAbstractButton* previousMonth() const { return prev_; }
    QAbstractButton* nextMonth() const { return next_; }
    QAbstractButton* closeButton() const { return close_; }
    // "Send at this time" (index 0) and "Cancel if they reply" (index 1).
    QAbstractButton* choice(int index) const { return choices_[index]; }
    // The button of day `day` of the shown month; null for none.
    QAbstractButton* dayButton(int day) const;

    // Whether the time pane sits under the calendar (a narrow composer).
    bool stacked() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    class DayButton;
    class ChoiceRow;
    class Switch;

    QWidget* buildHeader();
    QWidget* buildCalendar();
    QWidget* buildTimePane();
    QWidget* buildBottom();
    void syncCalendar();
    void syncTime();
    void syncBottom();
    void tick(unsigned generation);
    double now() const;

    ComposerModel& model_;
    ComposerSchedule& schedule_;
    DelayScheduler& delays_;
    std::vector<Subscription> watch_;
    unsigned tickGeneration_ = 0;
    bool windowWarns_ = false;

    QLabel* month_ = nullptr;
    QAbstractButton* prev_ = nullptr;
    QAbstractButton* next_ = nullptr;
    QAbstractButton* close_ = nullptr;
    std::vector<QLabel*> heads_;
    QBoxLayout* panes_ = nullptr;   // calendar | time pane and choices
    QBoxLayout* bottom_ = nullptr;  // summary and status | the button
    QGridLayout* grid_ = nullptr;
    std::vector<DayButton*> cells_;
    std::vector<std::vector<int>> rows_;
    QLineEdit* time_ = nullptr;
    QAbstractButton* am_ = nullptr;
    QAbstractButton* pm_ = nullptr;
    QLabel* zone_ = nullptr;
    QLabel* window_ = nullptr;
    QAbstractButton* choices_[2] = {nullptr, nullptr};
    QLabel* summary_ = nullptr;
    QLabel* status_ = nullptr;
    OSPillButton* button_ = nullptr;
};

}  // namespace tavik
