#pragma once
// The pane of one Instagram conversation: the conversation's lines in a
// vertical scroll area above the composer (or the read-only line when the
// signed-in member may not reply to the lead). It owns one TranscriptModel.
// Of the lines the model holds it builds only the newest `tail()` (60 at
// first) and reveals older ones 60 at a time as the reader nears the top,
// asking the model for its next older page when fewer than 120 loaded lines
// remain hidden. A scroller keeps it on the newest message while the reader
// is at the bottom and keeps the reading position still as older rows go in
// above. A parked pane (not the conversation in front) never pages.
// Main thread only.
#include "core/messaging/transcript_model.h"
#include "core/messaging/transcript_scroller.h"
#include "core/util/observed.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace tavik {

class Clock;
class ComposerView;
class DelayScheduler;
class ScrollHook;
class TavikDB;

class TranscriptView : public QWidget {
    Q_OBJECT
public:
    using Reveal = TranscriptReveal;

    static constexpr int kTailStep = 60;
    // Fewer loaded lines than this hidden above the built rows: ask for more.
    static constexpr int kLoadOlderBelow = 120;
    static constexpr int kColumnWidth = 728;
    static constexpr int kComposerWidth = 760;

    // What the pane runs on; anything left empty is the program's own.
    struct Env {
        TavikDB* db = nullptr;
        const Clock* clock = nullptr;
        DelayScheduler* scheduler = nullptr;
        TranscriptModel::Identity identity;
        const TranscriptTimes* times = nullptr;
    };

    // What the pane shows of the lead besides the messages: the avatar of
    // the rows and the reply-window end of the composer's line.
    struct Face {
        std::string avatarSeed;
        std::string avatarPath;
        std::optional<double> windowExpiresAt;
        bool operator==(const Face&) const = default;
    };

    struct Args {
        std::string personId;
        std::string threadId;
        std::string avatarSeed;
        std::string avatarPath;
        std::optional<double> windowExpiresAt;
        double topInset = 0;
    };

    TranscriptView(Args args, Env env, QWidget* parent = nullptr);
    ~TranscriptView() override;

    // Hands the model's picture prewarming to the shared image cache (once
    // for the program).
    static void installPrewarm();
    // What stands in the composer's place when the signed-in member may not
    // reply to the lead. Installed once for the program; none: a plain line.
    using ReadOnlyFactory = std::function<QWidget*(const std::string& personId, QWidget* parent)>;
    static void installReadOnly(ReadOnlyFactory factory);

    // Whether this is the conversation in front (default true).
    void setActive(bool active);
    bool active() const { return active_; }
    void setTopInset(double inset);
    // Follows a caller's inset, active and face values for the pane's life
    // (any may be null).
    void follow(const Observed<double>* topInset, const Observed<bool>* active, const Observed<Face>* face = nullptr);
    // A new avatar or reply-window end for the same conversation: the rows
    // are drawn again and the composer keeps what is being written.
    void setFace(const Face& face);
    // Shows another conversation in the same pane.
    void setThread(const std::string& personId, const std::string& threadId);

    // The reveal step: shows up to 60 more older lines, asking the model for
    // its next older page when few loaded ones remain hidden.
    Reveal revealPage();

    // Whether an outbound message shows its delivery receipt: the newest
    // outbound one always, any other only in a failure state.
    static bool showReceipt(const TranscriptMessage& message, const std::optional<std::string>& receiptOn);
    // The spoken label of one line.
    static QString axLabel(const TranscriptItem& item);
    // The header's text for a count of earlier lines ("440 earlier").
    static QString earlierText(int count);

    TranscriptModel& model() { return *model_; }
    TranscriptScroller& scroller() { return *scroller_; }
    int tail() const { return tail_; }
    // Built rows, oldest first, and the item id of each.
    std::vector<QWidget*> rows() const;
    std::vector<std::string> rowIds() const;
    QWidget* rowFor(const std::string& itemId) const;
    QScrollArea* scrollArea() const { return scroll_; }
    // The "N earlier" row, or null when every line is shown.
    QWidget* header() const { return header_; }
    QString headerText() const;
    // What the scroll area shows now: the loading lines, the empty state or the list.
    QWidget* shownBody() const;
    // The composer slot or the read-only line below the scroll area.
    QWidget* footer() const { return footer_; }
    // The pane's one composer, once the signed-in member may reply.
    ComposerView* composer() const { return composer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Row {
        std::string id;
        TranscriptItem item;
        bool receipt = false;
        QWidget* widget = nullptr;
    };
    void sync();
    void syncHeader(int earlier);
    void syncRows();
    void syncFooter();
    void measureHeader();
    void scrollToNewest();
    QWidget* buildRow(const TranscriptItem& item, bool receipt);
    void applyInset();

    Args args_;
    TavikDB& db_;
    const Clock& clock_;
    std::unique_ptr<DelayScheduler> ownScheduler_;
    DelayScheduler& scheduler_;
    std::unique_ptr<TranscriptModel> model_;
    std::shared_ptr<TranscriptScroller> scroller_;
    std::unique_ptr<TopSentinel> sentinel_;
    Subscription modelChanged_;
    Subscription insetChanged_;
    Subscription activeChanged_;
    Subscription faceChanged_;

    bool active_ = true;
    bool onScreen_ = false;
    int tail_ = kTailStep;
    std::size_t lastCount_ = 0;
    std::int64_t lastStamp_ = -1;
    std::optional<double> lastHeaderY_;
    std::optional<bool> canReply_;

    QStackedWidget* body_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QHBoxLayout* contentLayout_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    ScrollHook* hook_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* headerLabel_ = nullptr;
    QVBoxLayout* outer_ = nullptr;
    QWidget* footer_ = nullptr;
    QHBoxLayout* footerRow_ = nullptr;
    ComposerView* composer_ = nullptr;
    std::vector<Row> rows_;
};

}  // namespace tavik
