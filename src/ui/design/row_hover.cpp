#include "ui/design/row_hover.h"

#include "core/util/hover_gate.h"

#include <QEvent>
#include <QWidget>

namespace tavik {

namespace {

// What a row may show for a pointer entering (true) or leaving (false): a
// disabled row shows nothing and does not ask the gate.
bool rowHoverAnswer(const QWidget* row, bool over) { return row->isEnabled() && HoverGate::allow(over); }

}  // namespace

RowHover* RowHover::attach(QWidget* row, std::function<void(bool)> hovered, std::function<void()> onLeave) {
    return new RowHover(row, std::move(hovered), std::move(onLeave));
}

RowHover::RowHover(QWidget* row, std::function<void(bool)> hovered, std::function<void()> onLeave)
    : QObject(row),
      row_(row),
      hovered_(std::move(hovered)),
      onLeave_(onLeave ? std::move(onLeave) : [] {}),
      wasEnabled_(row->isEnabled()) {
    row->installEventFilter(this);
}

bool RowHover::eventFilter(QObject* watched, QEvent* event) {
    if (watched != row_) return false;
    switch (event->type()) {
        case QEvent::Enter:
            hovered_(rowHoverAnswer(row_, true));
            break;
        case QEvent::Leave:
            hovered_(rowHoverAnswer(row_, false));
            onLeave_();
            break;
        case QEvent::EnabledChange: {
            // Only turning disabled clears the row; turning enabled waits
            // for the pointer to come in again.
            const bool turnedOff = wasEnabled_ && !row_->isEnabled();
            wasEnabled_ = row_->isEnabled();
            if (turnedOff) {
                hovered_(false);
                onLeave_();
            }
            break;
        }
        default:
            break;
    }
    return false;
}

RowHover* RowHoverAction::attach(QWidget* row, std::function<void(bool)> on) {
    return RowHover::attach(row, std::move(on), [] {});
}

}  // namespace tavik
