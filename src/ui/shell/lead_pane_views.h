#pragma once
// The views the inbox world places inside a conversation and a lead panel
// that other rooms build: the conversation pane, the four tab bodies and the
// hand-off picker. Each room installs its factory at start-up; until then a
// missing factory gives a named empty state (the pane and the tabs) or no
// view at all (the picker, whose glyph is then disabled), never a blank
// space that looks finished. Main thread only.
#include "core/messaging/thread_row_model.h"
#include "core/shell/panel_tab.h"
#include "core/util/observed.h"
#include "ui/messaging/transcript_view.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace tavik {

// What the conversation pane of a selected row is made from.
struct TranscriptArgs {
    std::string personId;
    std::string threadId;
    std::string avatarSeed;
    std::string avatarPath;
    std::optional<double> windowExpiresAt;
    // The height of the header laid over the pane's top edge.
    const Observed<double>* topInset = nullptr;
    // Whether the conversation is the selected one of a world on screen.
    const Observed<bool>* active = nullptr;
    // The lead's avatar and reply-window end as they change while the same
    // conversation stays open.
    const Observed<TranscriptView::Face>* face = nullptr;
};

struct LeadPaneViews {
    std::function<QWidget*(const TranscriptArgs& args, QWidget* parent)> transcript;
    // A tab body for the lead at the panel revision.
    std::function<QWidget*(PanelTab tab, const ThreadRowModel& lead, std::int64_t revision, QWidget* parent)> tab;
    // The hand-off editor of one lead; `changed` runs after each saved assignment.
    std::function<QWidget*(const std::string& personId, const std::string& name, std::function<void()> changed,
                           QWidget* parent)>
        handoffPicker;

    using TabBody = std::function<QWidget*(const ThreadRowModel& lead, std::int64_t revision, QWidget* parent)>;

    static void install(LeadPaneViews views);
    static const LeadPaneViews& installed();
    // Each room fills its own slot without undoing another room's: the
    // conversation pane, or the body of one tab (used where `tab` gives none).
    static void installTranscript(std::function<QWidget*(const TranscriptArgs& args, QWidget* parent)> make);
    static void installTab(PanelTab tab, TabBody make);
    static void resetForTesting();

    // The installed view, or the named empty state of a view not built yet.
    static QWidget* makeTranscript(const TranscriptArgs& args, QWidget* parent);
    static QWidget* makeTab(PanelTab tab, const ThreadRowModel& lead, std::int64_t revision, QWidget* parent);
};

}  // namespace tavik
