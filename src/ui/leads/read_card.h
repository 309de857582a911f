#pragma once
// The assistant's read of a lead's conversation, as the profile tab shows it:
// a header with the read-again button, the line saying what the read rests
// on (or that newer messages arrived), the one-sentence reading, four
// foldable sections, the next step the read points to and, while there is no
// read, the line that says why. Every item carries the right/wrong marks
// menu; a mark becomes a correction of the assistant through the tab's
// model, which remembers it per item text. The same point lists and marks
// build the tab's "Key quotes" and "Unanswered questions" fold cards.
//
// The card works on the tab's `ProfileTabModel` and the process's
// `SummaryEngine`; it redraws when either changes. Main thread only.
#include "core/leads/chat_summary.h"
#include "core/messaging/corrections.h"
#include "core/util/subscription.h"
#include "ui/leads/lead_panel_mark.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QVBoxLayout;

namespace tavik {

class BenchSpinner;
class Clock;
class LeadNextStep;
class OSButton;
class ProfileTabModel;
class SummaryEngine;
class TavikReadDisclosure;
class TextBlock;

// The right/wrong menu of one item of the read.
struct MarksMenu {
    static constexpr const char* kWrong = "This is wrong";
    static constexpr const char* kRight = "This is right";
    static constexpr const char* kMarkedRight = "Marked right \u2713";
    static constexpr const char* kMarkedWrong = "Marked wrong \u2713";

    struct Entry {
        QString label;
        bool enabled = true;
        std::optional<Corrections::Verdict> verdict;  // what choosing it records
    };
    // One disabled entry for a stored mark, else "This is wrong" and "This is
    // right", in that order.
    static std::vector<Entry> entries(const ProfileTabModel& model, const std::string& text);
    // The menu itself; choosing an entry records the mark through the model.
    static QMenu* build(ProfileTabModel& model, Corrections::Subject subject, const std::string& text, QWidget* parent);
};

// One item of a section: a dot and the wrapped text, with the marks menu.
class ReadPointRow : public QWidget {
    Q_OBJECT
public:
    ReadPointRow(ProfileTabModel& model, Corrections::Subject subject, const std::string& text, bool quoted,
                 QWidget* parent = nullptr);

    const std::string& item() const { return text_; }
    Corrections::Subject subject() const { return subject_; }
    // The shown text: the item, in curly quotation marks when quoted.
    QString shownText() const;
    std::vector<MarksMenu::Entry> menuEntries() const;
    QMenu* menu(QWidget* parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    ProfileTabModel& model_;
    Corrections::Subject subject_;
    std::string text_;
    TextBlock* label_;
};

// The reading sentence: selectable plain text with the marks menu.
class ReadingLine : public QLabel {
    Q_OBJECT
public:
    ReadingLine(ProfileTabModel& model, const std::string& reading, QWidget* parent = nullptr);

    const std::string& item() const { return text_; }
    std::vector<MarksMenu::Entry> menuEntries() const;
    QMenu* menu(QWidget* parent = nullptr);

private:
    ProfileTabModel& model_;
    std::string text_;
};

// The items of one section, or its empty text.
class ReadPoints : public QWidget {
    Q_OBJECT
public:
    ReadPoints(ProfileTabModel& model, const std::vector<std::string>& items, bool quoted, const QString& whenEmpty,
               Corrections::Subject subject, QWidget* parent = nullptr);

    const std::vector<ReadPointRow*>& rows() const { return rows_; }
    // The empty text while shown, else null.
    TextBlock* emptyLine() const { return empty_; }

private:
    std::vector<ReadPointRow*> rows_;
    TextBlock* empty_ = nullptr;
};

// The pure rules the card shows by.
struct ReadRules {
    static constexpr double kWindowSeconds = 86'400;
    static constexpr const char* kStaleStamp = "New messages since this summary";
    static constexpr const char* kReadingPlaceholder = "Reading the conversation\u2026";
    static constexpr const char* kIdlePlaceholder = "The context behind the conversation, gathered here.";
    static constexpr const char* kNotRead =
        "Tavik has not read this conversation yet. It needs at least 4 messages, and nothing here is ever guessed.";
    static constexpr const char* kQuestionTitle = "A question to answer";
    static constexpr const char* kConcernTitle = "A concern to address";

    // Stale when the row has a reply-window end, the read a newest-message
    // time, and that time plus a second falls before the current window began.
    static bool stale(const std::optional<ChatSummary>& read, std::optional<double> windowExpiresAt);
    // "New messages since this summary", or "Based on N messages · <age>".
    static QString stamp(const ChatSummary& read, bool stale, double now);
    // First letter of each word upper case, the rest lower case.
    static QString capitalized(const std::string& text);
    struct NextStep {
        std::string text;
        QString title;
    };
    // The first open question, else the objection; none when blank.
    static std::optional<NextStep> nextStep(const ChatSummary& read);
    // The Buying signals section: detail and items.
    static QString intentDetail(const std::optional<ChatSummary>& read);
    static std::vector<std::string> intentItems(const std::optional<ChatSummary>& read);
    // The Sentiment section: detail, its ink and items.
    static QString sentimentDetail(const std::optional<ChatSummary>& read);
    static QColor sentimentInk(const std::optional<ChatSummary>& read, const QWidget* where);
    static std::vector<std::string> sentimentItems(const std::optional<ChatSummary>& read);
};

// A section of the read as a disclosure. Fold cards (the tab's "Key quotes"
// and "Unanswered questions") sit on the fixed light grey; the card's own
// sections on white.
struct ReadSections {
    static QColor foldFill();  // sRGB 0.949, 0.949, 0.969
    static TavikReadDisclosure* section(ProfileTabModel& model, const QString& title, LeadPanelMark mark,
                                        const std::string& key, const std::vector<std::string>& items, bool quoted,
                                        const QString& whenEmpty, Corrections::Subject subject, const QColor& fill,
                                        std::function<void(const std::string&)> toggle);
    static TavikReadDisclosure* foldCard(ProfileTabModel& model, const QString& title, const std::string& artId,
                                         const std::string& key, const std::vector<std::string>& items, bool quoted,
                                         const QString& whenEmpty, Corrections::Subject subject,
                                         std::function<void(const std::string&)> toggle);
    // The open/close animation of a section, or none with reduced motion.
    static void follow(TavikReadDisclosure* section, bool open);
};

class ReadCard : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Tavik's read";

    // `toggle` folds or unfolds a section key (the tab's action).
    ReadCard(ProfileTabModel& model, SummaryEngine& engine, const Clock& clock,
             std::function<void(const std::string&)> toggle, QWidget* parent = nullptr);
    ~ReadCard() override;

    // Follows the model and the engine: rebuilds what the read changed and
    // moves the sections to their open state.
    void refresh();

    // Asks the engine for a fresh read of the lead; a returned read replaces
    // the one shown, none leaves it.
    void readAgain();

    OSButton* readAgainButton() const { return readAgain_; }
    bool busy() const;
    // Shown pieces, null while absent.
    TextBlock* stampLine() const { return stamp_; }
    ReadingLine* readingLine() const { return reading_; }
    TextBlock* placeholder() const { return placeholder_; }
    LeadNextStep* nextStep() const { return next_; }
    TextBlock* notReadLine() const { return notRead_; }
    TavikReadDisclosure* section(const std::string& key) const;
    std::vector<ReadPointRow*> pointRows() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void rebuild();
    void updateBusy();
    QWidget* header();

    ProfileTabModel& model_;
    SummaryEngine& engine_;
    const Clock& clock_;
    std::function<void(const std::string&)> toggle_;
    std::optional<std::optional<ChatSummary>> shown_;
    std::string shownPerson_;
    std::optional<double> shownWindow_;

    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
    OSButton* readAgain_ = nullptr;
    BenchSpinner* spinner_ = nullptr;
    TextBlock* stamp_ = nullptr;
    ReadingLine* reading_ = nullptr;
    TextBlock* placeholder_ = nullptr;
    LeadNextStep* next_ = nullptr;
    TextBlock* notRead_ = nullptr;
    std::map<std::string, TavikReadDisclosure*> sections_;
    Subscription engineWatch_;
};

}  // namespace tavik
