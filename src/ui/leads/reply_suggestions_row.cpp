#include "ui/leads/reply_suggestions_row.h"

#include "core/leads/private_leads.h"
#include "ui/leads/suggestion_chips.h"

#include <QThreadPool>
#include <QVBoxLayout>

#include <utility>

namespace tavik {

ReplySuggestionsRow::ReplySuggestionsRow(const std::string& person, const std::string& thread, ComposerModel& composer,
                                         ReplyDraftModel::Env env, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tavik.replySuggestions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const bool isPrivate = env.leads ? PrivateLeads::isPrivate(person, *env.leads) : PrivateLeads::isPrivate(person);
    if (isPrivate) {
        setVisible(false);
        setFixedHeight(0);
        return;
    }
    // Drafts are fetched on the application's pool, which the application
    // drains as it ends, so no request outlives what it reads.
    if (!env.runTask)
        env.runTask = [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); };
    model_ = std::make_unique<ReplyDraftModel>(person, thread, composer, std::move(env));
    chips_ = new SuggestionChips(*model_, this);
    column->addWidget(chips_);
}

ReplySuggestionsRow::~ReplySuggestionsRow() {
    // The chips draw from the model: they go first.
    delete chips_;
    chips_ = nullptr;
}

ComposerView::SuggestionsFactory ReplySuggestionsRow::factory(ReplyDraftModel::Env env) {
    return [env](const std::string& person, const std::string& thread, ComposerModel& model,
                 QWidget* parent) -> QWidget* { return new ReplySuggestionsRow(person, thread, model, env, parent); };
}

}  // namespace tavik
