#include "ui/messaging/message_row.h"

#include "ui/messaging/transcript_placeholders.h"

namespace tavik {

struct MessageRow::Layout {};

MacReplyQuote::MacReplyQuote(TranscriptMessage message, QWidget* parent) : QWidget(parent), m_(std::move(message)) {}
QSize MacReplyQuote::sizeHint() const { return {}; }
int MacReplyQuote::heightForWidth(int) const { return 0; }
void MacReplyQuote::paintEvent(QPaintEvent*) {}

MessageRow::MessageRow(TranscriptMessage message, QString avatarSeed, std::string avatarPath, bool showReceipt,
                       QWidget* parent)
    : QWidget(parent),
      m_(std::move(message)),
      avatarSeed_(std::move(avatarSeed)),
      avatarPath_(std::move(avatarPath)),
      showReceipt_(showReceipt) {}
MessageRow::~MessageRow() = default;
bool MessageRow::bare(const TranscriptMessage&) { return false; }
QSize MessageRow::sizeHint() const { return {}; }
QSize MessageRow::minimumSizeHint() const { return {}; }
int MessageRow::heightForWidth(int) const { return 0; }
void MessageRow::paintEvent(QPaintEvent*) {}
void MessageRow::resizeEvent(QResizeEvent*) {}
bool MessageRow::event(QEvent* e) { return QWidget::event(e); }

DaySeparator::DaySeparator(QString label, QWidget* parent) : QWidget(parent), label_(std::move(label)) {}
QSize DaySeparator::sizeHint() const { return {}; }
void DaySeparator::paintEvent(QPaintEvent*) {}

SystemEventLine::SystemEventLine(QString text, QString stamp, QString glyph, QColor tint, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), stamp_(std::move(stamp)), glyph_(std::move(glyph)), tint_(tint) {}
QSize SystemEventLine::sizeHint() const { return {}; }
int SystemEventLine::heightForWidth(int) const { return 0; }
QRectF SystemEventLine::capsule() const { return {}; }
void SystemEventLine::paintEvent(QPaintEvent*) {}

}  // namespace tavik
