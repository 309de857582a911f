#pragma once
// The sheet that explains the assistant's assessment of one conversation
// and records the team's decision on its current activity.
//
// `InboxTriageDetails` owns the sheet's state (saved, failed), writes the
// decision and dismisses; `InboxTriageMacSheet` lays it out from what it is
// given: a header with the lead's avatar, name and close button, the
// "Next action" card, the evidence and business-fit cards side by side, and
// the decision footer; `InboxTriageCard` is the white card used twice inside
// it. The sheet keeps fixed colours that do not follow the light or dark
// look.
#include "core/messaging/inbox_triage.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QDialog;
class QLabel;

namespace tavik {

class Clock;
class OSButton;
class OSPillButton;
class TavikDB;

// A white card: the title with its symbol, then each item, 12 apart; it
// takes the room it is given and keeps its content at the top.
class InboxTriageCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 24;
    static constexpr int kPadding = 20;
    static constexpr int kSpacing = 12;

    InboxTriageCard(QString title, QString symbol, std::vector<QWidget*> items, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QString& symbol() const { return symbol_; }
    const std::vector<QWidget*>& items() const { return items_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
    QString symbol_;
    std::vector<QWidget*> items_;
};

class InboxTriageMacSheet : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString name;
        std::string photoPath;
        InboxTriage triage;
        bool saved = false;
        bool failed = false;
    };
    using Save = std::function<void(const std::string& decision)>;

    static constexpr int kMinWidth = 620;
    static constexpr int kWidth = 700;
    static constexpr int kMinHeight = 540;
    static constexpr int kHeight = 700;
    static constexpr double kCornerRadius = 30;
    static constexpr double kAvatarSize = 44;
    static constexpr int kCloseSide = 40;

    // The sheet's fixed colours.
    static QColor backdrop() { return {242, 242, 247}; }
    static QColor ink() { return {14, 15, 17}; }
    static QColor secondaryInk();
    static QColor cardFill() { return Qt::white; }
    static QColor failureRed() { return {255, 59, 48}; }

    InboxTriageMacSheet(Fields fields, Save save, std::function<void()> close, QWidget* parent = nullptr);

    const Fields& fields() const { return fields_; }
    // Moves the footer between the two decisions, the confirmation with
    // "Done", and the error line under the decisions.
    void setState(bool saved, bool failed);

    OSButton* closeButton() const { return close_; }
    QWidget* nextActionCard() const { return nextAction_; }
    InboxTriageCard* evidenceCard() const { return evidence_; }
    InboxTriageCard* fitCard() const { return fit_; }
    OSPillButton* keepButton() const { return keep_; }
    OSPillButton* handledButton() const { return handled_; }
    OSPillButton* doneButton() const { return done_; }
    QWidget* decisionRow() const { return decisions_; }
    QWidget* savedLine() const { return savedLine_; }
    QWidget* errorLine() const { return errorLine_; }

    QSize sizeHint() const override { return {kWidth, kHeight}; }

private:
    QWidget* header();
    QWidget* body();
    QWidget* footer();

    Fields fields_;
    Save save_;
    std::function<void()> closeAction_;
    OSButton* close_ = nullptr;
    QWidget* nextAction_ = nullptr;
    InboxTriageCard* evidence_ = nullptr;
    InboxTriageCard* fit_ = nullptr;
    OSPillButton* keep_ = nullptr;
    OSPillButton* handled_ = nullptr;
    OSPillButton* done_ = nullptr;
    QWidget* decisions_ = nullptr;
    QWidget* savedLine_ = nullptr;
    QWidget* errorLine_ = nullptr;
};

class InboxTriageDetails : public QWidget {
    Q_OBJECT
public:
    InboxTriageDetails(std::string personID, QString name, InboxTriage triage, std::string photoPath,
                       std::function<void()> dismiss, TavikDB* db = nullptr, QWidget* parent = nullptr);

    // Opens the sheet over `host`'s window; it is deleted once closed, and
    // `closed` runs then.
    static QDialog* present(QWidget* host, std::string personID, QString name, InboxTriage triage,
                            std::string photoPath, std::function<void()> closed, TavikDB* db = nullptr);

    bool saved() const { return saved_; }
    bool failed() const { return failed_; }
    // "review" or "done".
    void save(const std::string& decision);

    InboxTriageMacSheet* sheet() const { return sheet_; }
    // The clock a decision is stamped with (the system's unless set).
    void useClock(const Clock& clock) { clock_ = &clock; }

private:
    std::string personID_;
    QString name_;
    InboxTriage triage_;
    std::string photoPath_;
    std::function<void()> dismiss_;
    TavikDB* db_;
    bool saved_ = false;
    bool failed_ = false;
    const Clock* clock_;
    InboxTriageMacSheet* sheet_ = nullptr;
};

}  // namespace tavik
