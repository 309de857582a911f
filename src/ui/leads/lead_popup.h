#pragma once
// A popover of the lead views: a frameless popup window on `OS.paper` that
// holds one content view, opens just below the widget it belongs to and
// closes on a click outside it (or when its content asks). It takes the
// look of the place it opened from and is deleted once closed; it also goes
// with the widget that opened it.
#include <QFrame>

namespace tavik {

class LeadPopup : public QFrame {
    Q_OBJECT
public:
    // Shows `content` below `anchor`; the popup is a child window of `anchor`.
    static LeadPopup* open(QWidget* anchor, QWidget* content);

    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LeadPopup(QWidget* anchor, QWidget* content);
    QWidget* content_;
};

}  // namespace tavik
