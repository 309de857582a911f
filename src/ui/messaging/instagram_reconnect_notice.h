#pragma once
// The dark banner that tells the user the workspace's Instagram link must be
// reconnected and that new direct messages may not sync until then. The
// owner gets a "Reconnect Instagram" button; everybody else is told to ask the
// owner. It shows what its host passes and runs the host's action; it keeps
// no state and makes no request.
//
// Arrangement: a row (copy, a gap of at least 12, the button) when the copy
// fits on one line beside the button; otherwise a column with the button
// below the copy.
#include <QWidget>

#include <functional>

namespace tavik {

class OSButton;
class TextBlock;

class InstagramReconnectNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPadding = 20;
    static constexpr double kRadius = 24;
    static constexpr double kRowSpacing = 20;
    static constexpr double kMinGap = 12;
    static constexpr double kColumnSpacing = 16;
    static constexpr double kButtonHeight = 44;
    static QColor darkColor();   // sRGB (0.145, 0.149, 0.161)
    static QColor lightColor();  // sRGB (0.949, 0.949, 0.965)

    InstagramReconnectNotice(bool isOwner, bool busy, std::function<void()> reconnect, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isOwner() const { return isOwner_; }
    bool busy() const { return busy_; }
    // The owner's button; null for everybody else.
    OSButton* button() const { return button_; }
    QString buttonTitle() const;
    QString title() const;
    QString body() const;
    // Whether the current width uses the row arrangement.
    bool usesRow() const { return usesRow(width()); }
    bool usesRow(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    double copyIdealWidth() const;
    double copyHeight(double width) const;
    QSize buttonSize() const;
    void place();

    bool isOwner_;
    bool busy_;
    std::function<void()> reconnect_;
    TextBlock* title_;
    TextBlock* body_;
    OSButton* button_ = nullptr;
};

}  // namespace tavik
