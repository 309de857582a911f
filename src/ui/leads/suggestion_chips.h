#pragma once
// The assistant's suggested replies above the composer: a strip of one chip
// per reply kind and a refresh chip, and, while a kind is picked, the
// preview panel under it (drafting, the draft, the failure or "no draft of
// this kind" line). It draws from a `ReplyDraftModel` and sends nothing:
// the user sends from the composer as usual.
#include "core/leads/reply_drafts.h"
#include "core/util/subscription.h"

#include <QWidget>

#include <array>

class QLabel;
class QVBoxLayout;

namespace tavik {

class MoreSuggestions;
class OSButton;
class ReplyDraftModel;
class ReplyPill;
class ReplyPreviewContent;

class SuggestionChips : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPanelTitle = "Reply preview";

    explicit SuggestionChips(ReplyDraftModel& model, QWidget* parent = nullptr);
    ~SuggestionChips() override;

    // The parts, for tests and pictures.
    ReplyPill* pill(ReplyKind kind) const { return pills_[static_cast<std::size_t>(kind)]; }
    MoreSuggestions* refreshChip() const { return refresh_; }
    QWidget* panel() const { return panel_; }
    OSButton* closeButton() const { return close_; }
    // What the open panel shows now.
    ReplyPreviewContent* content() const;
    QLabel* statusLabel() const;
    OSButton* tryAgainButton() const;

private:
    void sync();
    void rebuildBody();

    ReplyDraftModel& model_;
    Subscription watch_;
    std::array<ReplyPill*, 3> pills_{};
    MoreSuggestions* refresh_ = nullptr;
    QWidget* panel_ = nullptr;
    OSButton* close_ = nullptr;
    QVBoxLayout* bodySlot_ = nullptr;
    QWidget* body_ = nullptr;
    // What the body was built for; a rebuild happens only when it changes.
    QString bodyKey_;
};

}  // namespace tavik
