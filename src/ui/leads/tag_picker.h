#pragma once
// The tag picker, the content of the strip's popover: a query field that
// searches the catalogue as the user types, a list that applies a tag or
// creates the typed one, and below it the rule block that turns the typed
// text into a rule tag the assistant hands out. Every change ends with
// `changed`, so the strip reloads; the popover stays open.
#include "core/messaging/lead_services.h"
#include "core/util/main_thread.h"
#include "core/util/subscription.h"
#include "ui/leads/tag_view_env.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tavik {

class OSButton;
class TagRow;

class TagPicker : public QWidget {
    Q_OBJECT
public:
    TagPicker(std::string personId, std::vector<TagRecord> mine, std::function<void()> changed, TagViewEnv env,
              QWidget* parent = nullptr);

    static constexpr int kWidth = 240;
    static constexpr int kListMaxHeight = 190;

    // The strip's tags of the person, once it has loaded them.
    void setMine(std::vector<TagRecord> mine);

    std::vector<TagRecord> matches() const;
    bool canCreate() const;
    // Return in the query field.
    void commit();
    // Return in the rule field, or the rule button.
    void createRule();

    QString query() const;
    void setQuery(const QString& query);
    QLineEdit* queryField() const { return query_; }
    QLineEdit* ruleField() const { return rule_; }
    // The rows as listed (the create row first when there is one).
    std::vector<TagRow*> rows() const;
    // Null while hidden.
    QWidget* ruleBlock() const;
    OSButton* ruleButton() const { return ruleButton_; }
    QLabel* hint() const { return hint_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    void refresh();
    void restyle();
    void apply(const std::string& label);

    std::string personId_;
    std::vector<TagRecord> mine_;
    std::function<void()> changed_;
    TagViewEnv env_;
    bool opened_ = false;

    QLineEdit* query_;
    QWidget* separator_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* listColumn_;
    QWidget* ruleBlock_;
    QLineEdit* rule_;
    OSButton* ruleButton_;
    QLabel* hint_;
    Subscription catalogueChanged_;
    PostGuard guard_;
};

}  // namespace tavik
