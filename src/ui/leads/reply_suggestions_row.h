#pragma once
// The suggested replies of one conversation as the composer hosts them: the
// row owns its `ReplyDraftModel`, bound to the composer's message, and shows
// the chips. A private lead gets an empty, hidden row: nothing about them
// goes to the assistant.
#include "core/leads/reply_draft_model.h"
#include "ui/messaging/composer_view.h"

#include <QWidget>

#include <memory>
#include <string>

namespace tavik {

class SuggestionChips;

class ReplySuggestionsRow : public QWidget {
    Q_OBJECT
public:
    ReplySuggestionsRow(const std::string& person, const std::string& thread, ComposerModel& composer,
                        ReplyDraftModel::Env env = {}, QWidget* parent = nullptr);
    ~ReplySuggestionsRow() override;

    // What the composer installs: a row per conversation, all on `env`.
    static ComposerView::SuggestionsFactory factory(ReplyDraftModel::Env env = {});

    // None for a private lead.
    ReplyDraftModel* model() const { return model_.get(); }
    SuggestionChips* chips() const { return chips_; }

private:
    std::unique_ptr<ReplyDraftModel> model_;
    SuggestionChips* chips_ = nullptr;
};

}  // namespace tavik
