#pragma once
// Ends text editing when the user clicks anywhere outside the text field or
// text view that holds the keyboard focus. One watch on the application's
// mouse presses, installed once at launch; it never consumes a click, so the
// click still reaches whatever it landed on.
#include <QObject>

class QWidget;

namespace tavik {

class FocusRelease : public QObject {
    Q_OBJECT
public:
    // Installs the watch on the running application; a second call (while the
    // first watch lives) does nothing. The watch lives as long as the
    // application.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusRelease(QObject* parent);
    // May end text editing in the window of `hit`, the widget a left press landed on.
    static void release(QWidget* hit);
};

}  // namespace tavik
