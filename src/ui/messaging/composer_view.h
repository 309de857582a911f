#pragma once
// The composer at the foot of one open conversation: from top to bottom the
// assistant's suggested replies (when a view for them is installed and the
// lead is not private), the lead's scheduled messages, the commands card a
// draft of "/" opens, the scheduler card, the tray of attached links, the
// draft-improvement region, the input row and the reply-window line. While
// on screen it listens to the composer notifications (the selection-bound
// ones act only when its lead is the inbox's selection). It owns one ComposerModel and draws from it; every
// decision about what is sent lives in the model. While a voice note is
// recorded or held, the input row turns dark and the recording strip takes
// the text field's place.
// Main thread only.
#include "core/messaging/composer_hooks.h"
#include "core/messaging/composer_model.h"
#include "core/util/observed.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace tavik {

class ComposerWindowStatus;
class DelayScheduler;
class FilePicker;
class FlowLayout;
class OSComposer;
class ScheduledList;
class SchedulerCard;
class VoiceStrip;

class ComposerView : public QWidget {
    Q_OBJECT
public:
    // The suggested replies above the composer, made for one conversation.
    using SuggestionsFactory = std::function<QWidget*(const std::string& person, const std::string& thread,
                                                      ComposerModel& model, QWidget* parent)>;
    // The draft-improvement preview, made when the user asks for it; it reads
    // and replaces the draft through the model.
    using PolishFactory = std::function<QWidget*(ComposerModel& model, QWidget* parent)>;
    // Installed once for the program; none: no suggestions, and the
    // improvement region says the feature is not there yet.
    static void installSuggestions(SuggestionsFactory factory);
    static void installPolish(PolishFactory factory);

    static constexpr const char* kPlaceholder = "Write a message…";
    static constexpr const char* kLinksNotYet = "Tracked links arrive with the links room.";
    static constexpr const char* kPolishNotYet = "Improving drafts is not available yet.";

    // Anything left empty in `env` is the program's own: the workspace store,
    // the system clock, Qt timers, the file dialog and a worker thread per
    // delivery task.
    ComposerView(std::string personId, std::string threadId, std::optional<double> windowExpiresAt,
                 ComposerModel::Env env = {}, QWidget* parent = nullptr);
    ~ComposerView() override;

    // Another conversation in the same place: the draft and the tray empty,
    // the improvement region closes; a voice note stays.
    void showConversation(const std::string& personId, const std::string& threadId,
                          std::optional<double> windowExpiresAt);
    // The composer went off screen.
    void disappeared();

    ComposerModel& model() { return *model_; }

    // The regions, for tests and pictures.
    OSComposer* input() const { return input_; }
    VoiceStrip* strip() const { return strip_; }
    QWidget* suggestions() const { return suggestions_; }
    QWidget* commandsCard() const { return commands_; }
    SchedulerCard* schedulerCard() const { return scheduler_; }
    ScheduledList* scheduledList() const { return scheduled_; }
    QWidget* tray() const { return tray_; }
    QWidget* polishRegion() const { return polish_; }
    ComposerWindowStatus* windowStatus() const { return window_; }
    // The tray's cards, in the order the links were attached.
    std::vector<QWidget*> trayCards() const;
    bool polishOpen() const { return polishOpen_; }
    // The lead glyph's action: opens or closes the improvement region (never
    // for a private lead).
    void togglePolish();
    // Whether the composer notifications reach this composer now.
    bool listening() const { return bool(hooks_); }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void buildInput();
    void buildSuggestions();
    void syncInput();
    void syncRegions();
    void syncTray();
    void syncStrip();
    void closePolish();
    void watchModel();

    std::unique_ptr<DelayScheduler> ownDelays_;
    DelayScheduler* delays_ = nullptr;
    std::unique_ptr<FilePicker> ownPicker_;
    std::unique_ptr<ComposerModel> model_;
    std::vector<Subscription> watch_;
    ComposerHooks::Attachment hooks_;
    bool private_ = false;
    bool polishOpen_ = false;

    QVBoxLayout* stack_ = nullptr;
    QPointer<QWidget> suggestions_;
    ScheduledList* scheduled_ = nullptr;
    QWidget* commands_ = nullptr;
    SchedulerCard* scheduler_ = nullptr;
    QWidget* tray_ = nullptr;
    FlowLayout* trayFlow_ = nullptr;
    std::vector<std::pair<std::string, QWidget*>> cards_;
    QWidget* polish_ = nullptr;
    QPointer<QWidget> polishContent_;
    OSComposer* input_ = nullptr;
    VoiceStrip* strip_ = nullptr;
    ComposerWindowStatus* window_ = nullptr;
};

}  // namespace tavik
