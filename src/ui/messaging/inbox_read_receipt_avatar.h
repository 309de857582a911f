#pragma once
// The small avatar an inbox row shows when the person has read our latest
// message: a 16-point avatar at the trailing edge of a fixed 18 × 16 frame,
// whose tooltip and accessible name say who read it and when.
#include <QString>
#include <QWidget>

#include <string>

namespace tavik {

class Avatar;
class TimeFormat;

class InboxReadReceiptAvatar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameWidth = 18;
    static constexpr int kFrameHeight = 16;
    static constexpr double kAvatarSize = 16;

    // `format` must outlive the widget.
    InboxReadReceiptAvatar(const QString& name, const QString& seed, const std::string& avatarPath, double readAt,
                           const TimeFormat& format, QWidget* parent = nullptr);
    InboxReadReceiptAvatar(const QString& name, const QString& seed, const std::string& avatarPath, double readAt,
                           QWidget* parent = nullptr);

    Avatar* avatar() const { return avatar_; }
    QSize sizeHint() const override { return {kFrameWidth, kFrameHeight}; }

    // "<name> read your latest message · <abbreviated date, short time>".
    static QString detail(const QString& name, double readAt, const TimeFormat& format);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void placeAvatar();

    Avatar* avatar_;
};

}  // namespace tavik
