#pragma once
// The body of an open reply preview: the suggested reply (selectable), the
// assistant's reason, the claims to check before sending, and the button
// that puts the reply into the message ("Use reply" into an empty message,
// "Add to draft" after the user's own text).
#include "core/leads/reply_drafts.h"

#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;

namespace tavik {

class OSButton;

class ReplyPreviewContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTextHeight = 180;
    static constexpr const char* kCheckPrefix = "Check before sending: ";
    static constexpr const char* kReviewLine = "You review it. You send it.";

    ReplyPreviewContent(ReplyDraft reply, bool hasDraft, std::function<void()> insert, QWidget* parent = nullptr);

    const ReplyDraft& reply() const { return reply_; }
    OSButton* insertButton() const { return insert_; }
    // "Add to draft" or "Use reply".
    QString insertLabel() const;
    QLabel* textLabel() const { return text_; }
    QLabel* whyLabel() const { return why_; }
    QLabel* checkLabel() const { return check_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void fitScroll();

    ReplyDraft reply_;
    bool hasDraft_;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* why_ = nullptr;
    QLabel* check_ = nullptr;
    OSButton* insert_ = nullptr;
};

}  // namespace tavik
