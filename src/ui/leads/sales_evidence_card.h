#pragma once
// A lead's sales evidence in the profile tab: a card whose header carries a
// score badge and a chevron, and under it the evidence (a progress bar, the
// headline and the first blocker; unfolded also every signal with its
// source, every blocker with its quote, the explanation, when it was checked
// and a "Refresh" button), the unavailable content with "Try again", or the
// loading placeholder.
//
// The card fetches the evidence itself, nothing is kept on this Mac. A run
// starts when the card comes on screen and on every change of person,
// revision or refresh count ("Try again", "Refresh", the application turning
// active); it waits 250 ms first, so a burst of changes sends one request,
// and a newer run or the card leaving the screen cancels it. The gateway
// call runs on a worker; the answer comes back to the main thread, where it
// is dropped when its run was cancelled, when another account signed in
// meanwhile or when the lead became private meanwhile. Main thread only.
#include "core/leads/lead_env.h"
#include "core/leads/sales_evidence.h"
#include "core/util/main_thread.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

class QProgressBar;
class QVBoxLayout;

namespace tavik {

class AnimatedValue;
class DelayScheduler;
class OSButton;
class TimeFormat;

// One signal of the unfolded card: its state icon, title, detail and, when a
// source backs it, the source's quote and time. Read by accessibility as one
// element.
class SalesEvidenceSignalRow : public QWidget {
    Q_OBJECT
public:
    SalesEvidenceSignalRow(SalesEvidence::Signal signal, QColor ink, const TimeFormat& format,
                           QWidget* parent = nullptr);
    const SalesEvidence::Signal& signal() const { return signal_; }
    // The line under the detail: the quote in curly marks (when there is
    // one) and the source time; empty without a source.
    QString sourceLine() const { return sourceLine_; }

private:
    SalesEvidence::Signal signal_;
    QString sourceLine_;
};

// What a card reads beside the gateway.
struct SalesEvidenceCardEnv {
    // Where the pause runs; the card's own Qt timers when null.
    DelayScheduler* scheduler = nullptr;
    // The "Checked" and source times; the shared one when null.
    const TimeFormat* format = nullptr;
    // Where privacy is read; the workspace store when empty.
    std::optional<LeadEnv> leads;
};

class SalesEvidenceCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPauseSeconds = 0.25;
    static constexpr double kFoldSeconds = 0.2;
    static constexpr const char* kTitle = "Sales evidence";
    static constexpr const char* kUnavailableText = "Sales evidence unavailable. Try again in a moment.";
    static constexpr const char* kLoadingText = "Checking sales evidence\u2026";

    // What lies under the header.
    enum class Content { loading, evidence, unavailable };

    using Env = SalesEvidenceCardEnv;

    SalesEvidenceCard(std::string personId, std::int64_t revision, QWidget* parent = nullptr, Env env = {});
    ~SalesEvidenceCard() override;

    // The profile tab's body until the tab has more: the card at the top
    // for a lead whose conversations are neither private nor archived (the
    // row's flags or the store say so), otherwise only a private notice.
    static constexpr const char* kPrivateNotice = "This conversation is private.";
    static QWidget* profileTab(const std::string& personId, bool privateConversation, std::int64_t revision,
                               QWidget* parent);

    // Another person folds the card and empties it at once; then reloads.
    void setPersonId(std::string personId);
    void setRevision(std::int64_t revision);
    const std::string& personId() const { return personId_; }
    std::int64_t revision() const { return revision_; }
    int refreshCount() const { return refresh_; }
    // Person ":" revision ":" refresh count: the identity of the current run.
    std::string taskId() const;

    Content content() const;
    bool loading() const { return loading_; }
    bool expanded() const { return expanded_; }
    // The evidence as it stands, shown only when it is about this person.
    const std::optional<SalesEvidence>& evidence() const { return evidence_; }
    bool evidenceShown() const;
    // Whether a request of the current run is out.
    bool inFlight() const { return inFlight_; }
    // "40/100", "2/4"; empty while no evidence is shown.
    QString badgeText() const;
    // Where the chevron stands: 0 folded, 1 unfolded (half a turn).
    double chevronTurn() const;

    // The header button (toggles folding); the unavailable content's "Try
    // again" and the unfolded footer's "Refresh" while shown, else null.
    OSButton* header() const { return header_; }
    OSButton* tryAgainButton() const { return tryAgain_.data(); }
    OSButton* refreshButton() const { return refreshButton_.data(); }
    QProgressBar* progressBar() const { return progress_.data(); }

    // The card's colours: its ink (texts, icons, fills, outline) and paper.
    static QColor ink(bool dark);
    static QColor paper(bool dark);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    bool dark() const;
    void toggle();
    void reload();  // a new run, when on screen
    void startRun();
    void cancelRun();
    void send(std::uint64_t generation);
    void finish(std::uint64_t generation, std::optional<nlohmann::json> answer);
    void fail();
    void rebuild();
    QWidget* buildLoading();
    QWidget* buildUnavailable();
    QWidget* buildEvidence(const SalesEvidence& e);
    void paintHeader(QPainter& p, const QRectF& r);

    std::string personId_;
    std::int64_t revision_;
    int refresh_ = 0;
    std::optional<SalesEvidence> evidence_;
    bool expanded_ = false;
    bool loading_ = true;
    bool inFlight_ = false;
    bool running_ = false;
    std::uint64_t generation_ = 0;
    std::stop_source stop_;

    DelayScheduler* scheduler_;
    std::unique_ptr<DelayScheduler> ownTimers_;
    const TimeFormat& format_;
    LeadEnv leads_;

    QVBoxLayout* column_;
    OSButton* header_;
    AnimatedValue* chevron_;
    QWidget* content_ = nullptr;
    QPointer<OSButton> tryAgain_;
    QPointer<OSButton> refreshButton_;
    QPointer<QProgressBar> progress_;
    PostGuard guard_;
};

}  // namespace tavik
