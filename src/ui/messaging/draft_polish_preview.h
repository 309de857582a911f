#pragma once
// The card above the composer that shows the assistant's clean-up of the
// draft: a header with a close button; then the working line, the improved
// text (with a note when the draft has changed since, or when nothing needed
// changing), or the reason there is none; then "Keep original" (or "Cancel"
// while working) and the one action that fits: "Use improved draft" while the
// suggestion still belongs to the current draft, else "Improve current draft"
// when there is one.
//
// The card draws a `DraftPolishModel` it does not own and the composer's
// current draft it is handed; `accept` is the composer's replacement. The
// composer's factory (`install`) makes a host that owns the model, runs it
// on the draft as the region opens and closes the region when the model
// closes. Main thread only.
#include "core/messaging/draft_polish.h"
#include "ui/messaging/composer_view.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QVBoxLayout;

namespace tavik {

class BenchSpinner;
class OSButton;
class OSPillButton;

class DraftPolishPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Improve your draft";
    static constexpr const char* kWorkingText = "Cleaning up your wording\u2026";
    static constexpr const char* kDraftChanged = "Your draft changed. Improve the latest version before replacing it.";
    static constexpr const char* kReadsWell = "This already reads well.";
    static constexpr int kCardRadius = 18;
    static constexpr int kInset = 16;
    static constexpr int kSpacing = 12;
    static constexpr int kSuggestionMaxHeight = 150;
    static constexpr int kWorkingFadeMs = 180;

    explicit DraftPolishPreview(DraftPolishModel& model, QWidget* parent = nullptr);
    ~DraftPolishPreview() override;

    // The composer's draft as it is now; redraws.
    void setCurrent(const std::string& current);
    void setAccept(std::function<void()> accept) { accept_ = std::move(accept); }
    // The room kept outside the card's border: left and right, and below.
    void setOuterMargins(int sides, int below);

    // What the composer installs: a card of its own model per opened region,
    // its request on `env`.
    static ComposerView::PolishFactory factory(DraftPolishModel::Env env = {});
    static void install(DraftPolishModel::Env env = {});

    // The parts, for tests and pictures.
    QLabel* workingLine() const { return workingText_; }
    QWidget* suggestionView() const { return suggestion_; }
    QLabel* note() const { return note_; }
    QLabel* errorLine() const { return error_; }
    OSButton* dismissButton() const { return dismiss_; }
    QString dismissLabel() const;
    OSPillButton* useButton() const { return use_; }
    OSPillButton* improveButton() const { return improve_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void sync();
    // Wrapped lines claim the height their words need at the card's width,
    // so a narrow pane grows the card instead of clipping them.
    void fitLines();

    DraftPolishModel& model_;
    std::string current_;
    std::function<void()> accept_;
    Subscription watch_;
    bool wasWorking_ = false;
    int sides_ = kInset;
    int below_ = 10;

    QVBoxLayout* column_ = nullptr;
    QWidget* middle_ = nullptr;
    QWidget* working_ = nullptr;
    BenchSpinner* spinner_ = nullptr;
    QLabel* workingText_ = nullptr;
    QWidget* suggestion_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* error_ = nullptr;
    OSButton* dismiss_ = nullptr;
    OSButton* cancel_ = nullptr;
    OSButton* keep_ = nullptr;
    OSPillButton* use_ = nullptr;
    OSPillButton* improve_ = nullptr;
};

}  // namespace tavik
