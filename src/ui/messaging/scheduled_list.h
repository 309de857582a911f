#pragma once
// The lead's scheduled messages above the composer: the note that confirms a
// cancellation, one row per message still waiting on the gateway (its time,
// its text, whether it cancels on a reply, and a × that unschedules it), and
// one row per message that finished in the last two minutes (sent,
// cancelled by a reply, or not sent and why, and a × that only hides it:
// a finished message has nothing left to cancel). It draws the composer's
// ComposerSchedule and follows its changes; it is empty, and hidden, when
// there is nothing to show.
// Main thread only.
#include "core/messaging/ig_schedule.h"
#include "core/util/subscription.h"

#include <QWidget>

#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace tavik {

class ComposerSchedule;
class ScheduleCalendar;

class ScheduledList : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCancelsOnReply = "· cancels if they reply";

    ScheduledList(ComposerSchedule& schedule, double sidePad, QWidget* parent = nullptr);

    // The status words of a finished message: "Sent " and its time,
    // "Cancelled — they replied first", or "Not sent: " and the error.
    static QString finishedText(const ScheduledMessage& m, const ScheduleCalendar& calendar);
    // The icon of a finished message by its state.
    static QString finishedGlyph(const std::string& state);

    // Whether anything is shown (rows or the note).
    bool hasContent() const;
    void refresh();

    // The rows as drawn, for tests and pictures.
    struct RowView {
        std::string id;
        bool finished = false;
        QString when;  // the planned time, or the finished status
        QString text;
        bool cancelsOnReply = false;
        bool warns = false;  // drawn in amber
        QAbstractButton* remove = nullptr;
    };
    const std::vector<RowView>& rows() const { return rows_; }
    // The note banner; hidden while there is no note.
    QLabel* note() const { return noteText_; }
    QWidget* noteBanner() const { return noteBanner_; }

private:
    QWidget* makeRow(const ScheduledMessage& m, bool finished, RowView& view);

    ComposerSchedule& schedule_;
    std::vector<Subscription> watch_;
    QVBoxLayout* stack_ = nullptr;
    QWidget* noteBanner_ = nullptr;
    QLabel* noteText_ = nullptr;
    std::vector<QWidget*> rowWidgets_;
    std::vector<RowView> rows_;
};

}  // namespace tavik
