#pragma once
// The middle card of the inbox world: the selected conversation's pane with
// the lead's header laid over its top edge, or an empty state when nothing
// is selected.
#include "core/messaging/thread_row_model.h"
#include "core/shell/conversation_header_model.h"
#include "core/util/observed.h"
#include "ui/messaging/transcript_view.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace tavik {

class Clock;
class HeaderGlyph;
class HeaderScrimOverlay;
class InboxModel;
class OSPopover;
class ScrollActivity;
class TavikDB;

class OSConversation : public QWidget {
    Q_OBJECT
public:
    struct Env {
        TavikDB* db = nullptr;               // null: the shared store
        const Clock* clock = nullptr;        // null: the system clock
        ScrollActivity* activity = nullptr;  // null: the process's
    };

    OSConversation(ThreadRowRef thread, InboxModel& model, Env env, QWidget* parent = nullptr);
    ~OSConversation() override;

    // A row equal, field by field, to the shown one changes nothing.
    void setThread(ThreadRowRef thread);
    const ThreadRowRef& thread() const { return thread_; }
    InboxModel& model() const { return model_; }

    // Whether this is the selected conversation of a world on screen.
    void setConversationActive(bool active);
    bool conversationActive() const;

    // The header laid over the pane and its glyphs (follow up, hand off,
    // hide or unhide, more); null and empty without a row.
    QWidget* header() const { return header_; }
    const std::vector<HeaderGlyph*>& glyphs() const { return glyphs_; }
    // The pane under the header, or the empty state.
    QWidget* content() const { return content_; }
    const Observed<double>& headerHeight() const { return headerH_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild(const ThreadRowModel* before);
    void buildHeader();
    void layoutChildren();
    void tap(HeaderGlyphSpec::Action action);
    void popMenu(const HeaderMenu& menu);

    ThreadRowRef thread_;
    InboxModel& model_;
    Env env_;
    ConversationHeaderModel headerModel_;
    Observed<double> headerH_{0.0};
    Observed<bool> active_{false};
    Observed<TranscriptView::Face> face_;
    QWidget* content_ = nullptr;
    HeaderScrimOverlay* scrim_ = nullptr;
    QWidget* header_ = nullptr;
    std::vector<HeaderGlyph*> glyphs_;
    QPointer<OSPopover> handingOff_;
    bool showInboxReason_ = false;
};

}  // namespace tavik
