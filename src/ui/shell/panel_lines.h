#pragma once
// The small pieces of a lead panel's dark header and of its team tab: a
// one-line text that takes part in the start-up reveal, the line that asks
// for a missing Instagram handle, the reply-window countdown, the arrival of
// a header built for another lead, and the wrapper that runs an action once
// per key while its room is released to the user. Main thread only.
#include "core/shell/panel_lines.h"
#include "core/util/main_thread.h"
#include "core/util/subscription.h"
#include "ui/design/startup_piece.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLineEdit;

namespace tavik {

class AnimatedValue;
class BenchSpinner;
class SettleEffect;
class TextBlock;

// Colours of text on the charcoal header.
struct PanelInk {
    static QColor nearWhite();  // sRGB 250, 250, 252
    static QColor grey();       // sRGB 169, 174, 183
    static QColor darkInk();    // sRGB 14, 15, 17
};

// One line of text, cut with an ellipsis when it does not fit.
class PanelLineText : public QWidget {
    Q_OBJECT
public:
    PanelLineText(const QString& text, const QFont& font, const QColor& color, StartupPiece::Spec piece,
                  QWidget* parent = nullptr);
    void setText(const QString& text);
    void setColor(const QColor& color);
    QString text() const { return text_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QFont font_;
    QColor color_;
    StartupPiece::Spec piece_;
};

// "@" and a field for the handle of a lead known only by a numeric id.
// Return hands the text as typed to the messaging engine off the main
// thread; a spinner shows until it comes back. Blank text is ignored.
class AddHandleLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFieldWidth = 180;
    // Records the handle and looks the person up; may block on the network
    // and the store, so it never runs on the main thread.
    using HandOver = std::function<void(const std::string& person, const std::string& handle)>;

    explicit AddHandleLine(std::string personId, QWidget* parent = nullptr);

    // Tests: what the hand-over does (nullptr: the messaging engine's).
    static void useHandOverForTesting(HandOver handOver);

    const std::string& personId() const { return personId_; }
    bool asking() const { return asking_; }
    QLineEdit* field() const { return field_; }
    BenchSpinner* spinner() const { return spinner_; }
    TextBlock* note() const { return note_; }
    // What pressing return does.
    void submit();

private:
    void setAsking(bool on);

    std::string personId_;
    bool asking_ = false;
    QLineEdit* field_;
    BenchSpinner* spinner_;
    TextBlock* note_;
    PostGuard guard_;
};

// A dot and the time left to reply, following the shared window clock.
class PanelWindowLine : public QWidget {
    Q_OBJECT
public:
    explicit PanelWindowLine(double expiresAt, QWidget* parent = nullptr);
    void setExpiresAt(double expiresAt);
    double expiresAt() const { return expiresAt_; }
    // The line for the clock's current reading.
    ReplyWindowLine line() const;
    QColor dotColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double kDot = 6;
    static constexpr double kSpacing = 6;
    static constexpr double kTop = 2;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double expiresAt_;
    Subscription tick_;
};

// Holds one content widget keyed by an id. Content presented under a new id
// slides in from the left while the previous content fades out in the same
// place; the same id swaps without motion, and under reduce motion nothing
// moves.
class HeadArrival : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDx = -16;
    static constexpr double kResponse = 0.24;

    explicit HeadArrival(QWidget* parent = nullptr);
    // Takes ownership of `content`.
    void present(const std::string& id, QWidget* content);
    const std::string& id() const { return id_; }
    QWidget* content() const { return content_; }
    // The content still leaving, if any.
    QWidget* leaving() const { return leaving_; }
    bool animating() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    std::string id_;
    QPointer<QWidget> content_;
    QPointer<QWidget> leaving_;
    SettleEffect* enterEffect_ = nullptr;
    SettleEffect* leaveEffect_ = nullptr;
    AnimatedValue* enter_;
    AnimatedValue* leave_;
};

// Wraps content and runs `act` once each time its key changes while its
// room is released (absent counts as released): on first showing, for each
// new id and after each spell of being parked.
class WhenShown : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `content`.
    WhenShown(QWidget* content, std::string id, std::function<void()> act, QWidget* parent = nullptr);
    void setId(std::string id);
    const std::string& id() const { return id_; }
    QWidget* content() const { return content_; }

protected:
    bool event(QEvent* e) override;

private:
    void evaluate();

    QWidget* content_;
    std::string id_;
    std::function<void()> act_;
    WhenShownRule rule_;
};

}  // namespace tavik
