#pragma once
// The lines of a conversation: one message with its avatar, reply quote,
// story picture, bubble, reaction badge, time stamp, "edited" mark and
// delivery receipt; a day heading; and a system line such as a stage change.
// They only draw what they are given and never write to the store.
//
// A message row lays its parts out itself so that the run-end avatar sits
// with its bottom level with the bubble's bottom, whatever stands above the
// bubble (a reply quote, a story picture) or below it (the time line). When
// media land on this machine the row looks at its pictures again, so a photo
// that was missing turns into a bare picture bubble without a reload.
#include "core/messaging/transcript_message.h"
#include "core/util/subscription.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <string>

namespace tavik {

class Avatar;
class DMReceipt;
class PictureSlot;

// The quoted message above a reply: whose message was answered, and the
// quoted words unless the reply was to a story or quoted only buttons.
class MacReplyQuote : public QWidget {
public:
    static constexpr int kMaxWidth = 460;

    explicit MacReplyQuote(TranscriptMessage message, QWidget* parent = nullptr);

    // The quoted words are drawn (not a story reply, words left).
    bool showsWords() const { return showsWords_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TranscriptMessage m_;
    QString label_, words_;
    bool showsWords_ = false;
};

class MessageRow : public QWidget {
public:
    static constexpr int kMaxBubbleWidth = 460;
    static constexpr int kAvatarSize = 30;
    static constexpr int kSideRoom = 56;   // the opposite side's smallest spacer
    static constexpr int kVoiceBars = 30;  // bars of a voice message's pill

    MessageRow(TranscriptMessage message, QString avatarSeed, std::string avatarPath, bool showReceipt,
               QWidget* parent = nullptr);
    ~MessageRow() override;

    const TranscriptMessage& message() const { return m_; }
    // The content fills the bubble edge to edge and brings its own surface.
    static bool bare(const TranscriptMessage& message);
    bool bare() const { return bare_; }

    // Parts as laid out, in row coordinates (tests and the pane's probes).
    QRect bubbleRect() const { return bubble_; }
    QRect avatarRect() const { return avatarBox_; }
    Avatar* avatar() const { return avatar_; }
    MacReplyQuote* quote() const { return quote_; }
    PictureSlot* storyPicture() const { return story_; }
    DMReceipt* receipt() const { return receipt_; }
    QWidget* content() const { return content_; }
    // The reaction badge, empty when there is no reaction.
    QRect badgeRect() const { return badge_; }
    QWidget* editedMark() const { return edited_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Layout;
    void build();
    void clear();
    Layout place(int width) const;
    void apply();
    void paintBubble(QPainter& p) const;

    TranscriptMessage m_;
    QString avatarSeed_;
    std::string avatarPath_;
    bool showReceipt_;
    bool bare_ = false;
    bool storyShown_ = false;

    Avatar* avatar_ = nullptr;
    MacReplyQuote* quote_ = nullptr;
    PictureSlot* story_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* stamp_ = nullptr;
    QWidget* edited_ = nullptr;
    DMReceipt* receipt_ = nullptr;
    QWidget* reaction_ = nullptr;

    QRect bubble_, avatarBox_, badge_;
    Subscription arrivals_;
};

// A day heading, centred across the row.
class DaySeparator : public QWidget {
public:
    explicit DaySeparator(QString label, QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
};

// A system line (a stage change, how the lead came in) in a centred capsule:
// the glyph (tag art when there is art by that name, else a symbol in
// `tint`), the sentence and its time.
class SystemEventLine : public QWidget {
public:
    SystemEventLine(QString text, QString stamp, QString glyph, QColor tint, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The capsule within the row.
    QRectF capsule() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_, stamp_, glyph_;
    QColor tint_;
};

}  // namespace tavik
