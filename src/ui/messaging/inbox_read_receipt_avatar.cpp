#include "ui/messaging/inbox_read_receipt_avatar.h"

#include "core/platform/time_format.h"
#include "ui/messaging/avatar.h"

#include <QEvent>

namespace tavik {

InboxReadReceiptAvatar::InboxReadReceiptAvatar(const QString& name, const QString& seed, const std::string& avatarPath,
                                               double readAt, const TimeFormat& format, QWidget* parent)
    : QWidget(parent), avatar_(new Avatar(seed, std::nullopt, avatarPath, kAvatarSize, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Kept at its size: never stretched or squeezed by a row's layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(kFrameWidth, kFrameHeight);
    // One element: the frame answers for the picture inside it.
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    avatar_->setFocusPolicy(Qt::NoFocus);
    const QString text = detail(name, readAt, format);
    setToolTip(text);
    setAccessibleName(text);
    placeAvatar();
}

InboxReadReceiptAvatar::InboxReadReceiptAvatar(const QString& name, const QString& seed, const std::string& avatarPath,
                                               double readAt, QWidget* parent)
    : InboxReadReceiptAvatar(name, seed, avatarPath, readAt, TimeFormat::shared(), parent) {}

QString InboxReadReceiptAvatar::detail(const QString& name, double readAt, const TimeFormat& format) {
    return name + QStringLiteral(" read your latest message \u00B7 ") + QString::fromStdString(format.dateTime(readAt));
}

void InboxReadReceiptAvatar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeAvatar();
}

void InboxReadReceiptAvatar::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LayoutDirectionChange) placeAvatar();
}

void InboxReadReceiptAvatar::placeAvatar() {
    // The trailing edge: right to left it is the left one.
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - avatar_->width();
    avatar_->move(x, (height() - avatar_->height()) / 2);
}

}  // namespace tavik
