#pragma once
// The composer's slash menu: a small card of commands that opens above the
// input field while the draft is exactly "/". It holds one command,
// scheduling the message; choosing it runs the action it was made with (the
// composer opens its scheduler). The card keeps no state: the composer decides
// when it shows.
// Main thread only.
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace tavik {

class CommandCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 14;
    static constexpr double kShadowRadius = 14;
    static constexpr double kShadowDrop = 6;
    static constexpr const char* kScheduleTitle = "Schedule this message";
    static constexpr const char* kScheduleLine =
        "Write it now, send it at a time you pick. Cancels if they reply first.";

    // `sidePad`: room left and right of the card, so it lines up with the
    // input row below it.
    CommandCard(std::function<void()> schedule, double sidePad, QWidget* parent = nullptr);

    // The "Schedule this message" row.
    QAbstractButton* scheduleRow() const { return schedule_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double sidePad_;
    QAbstractButton* schedule_ = nullptr;
};

}  // namespace tavik
