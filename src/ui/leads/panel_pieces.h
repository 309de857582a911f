#pragma once
// Three small pieces of a lead's profile panel, shared by the profile tab and
// the read card:
// - PanelCard: the card chrome (fill and 1-point rim on a rounded shape)
//   around content that keeps its own size and insets;
// - CopyButton: copies a contact value to the clipboard and shows a check
//   mark for 1.4 s after each click;
// - LeadNextStep: the dark card at the end of the read that names what to
//   answer or address next and asks the open conversation for a reply.
// Main thread only.
#include "ui/design/os_button.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QVBoxLayout;

namespace tavik {

class DelayScheduler;
class TextBlock;

// The card look for where it is drawn: refined inside the inbox workspace
// (20-point corners on the panel surface, no visible rim), plain elsewhere
// (14-point corners on paper with a rule-coloured rim). A given fill or rim
// wins in both looks; the radius always follows the look.
class PanelCard : public QWidget {
    Q_OBJECT
public:
    struct Look {
        double radius;
        QColor fill;
        QColor rim;
    };
    static constexpr double kRimWidth = 1;

    // Holds `content` with no inset of its own.
    explicit PanelCard(QWidget* content, std::optional<QColor> fill = std::nullopt,
                       std::optional<QColor> rim = std::nullopt, QWidget* parent = nullptr);

    static Look look(bool refined, const std::optional<QColor>& fill, const std::optional<QColor>& rim,
                     const QWidget* where = nullptr);
    // Read each time the card is drawn.
    Look currentLook() const;
    // Fills and rims `rect` (the rim drawn inside the edge).
    static void paint(QPainter& p, const QRectF& rect, const Look& look);

    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* content_;
    std::optional<QColor> fill_;
    std::optional<QColor> rim_;
};

class CopyButton : public OSButton {
    Q_OBJECT
public:
    static constexpr double kCheckSeconds = 1.4;
    static constexpr int kSide = 22;

    // `scheduler` runs the reset of the check mark; the button's own Qt
    // timers when null.
    explicit CopyButton(const QString& value, DelayScheduler* scheduler = nullptr, QWidget* parent = nullptr);
    ~CopyButton() override;

    QString value() const { return value_; }
    bool done() const { return done_; }
    // Pointer over the button while it is enabled (the row hover rule).
    bool hovered() const { return hovered_; }
    // "checkmark" while done, else "doc.on.doc".
    QString symbolName() const;
    QColor symbolColor() const;
    // The hover wash behind the symbol; transparent unless hovered and not done.
    QColor washColor() const;

    // What a click does: replaces everything on the clipboard with the value
    // as plain text and shows the check mark until the earliest pending
    // reset, 1.4 s after a click; a reset is never cancelled or postponed.
    void copy();

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    void setDone(bool on);

    QString value_;
    DelayScheduler* scheduler_;
    std::unique_ptr<DelayScheduler> ownTimers_;
    bool done_ = false;
    bool hovered_ = false;
    AnimatedValue* check_;
};

class LeadNextStep : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kStaleNote = "New messages have arrived. Refresh Tavik\u2019s read to update this.";
    static constexpr const char* kPreview = "Preview a reply";

    LeadNextStep(const QString& next, const QString& title, bool stale, const std::string& personId,
                 QWidget* parent = nullptr);

    QString next() const { return next_; }
    QString title() const { return title_; }
    bool stale() const { return stale_; }
    const std::string& personId() const { return personId_; }
    OSButton* previewButton() const { return preview_; }
    // The stale note while shown, else null.
    TextBlock* staleNote() const { return staleNote_; }

    // Asks the open conversation of this lead for a direct reply.
    void previewReply();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString next_;
    QString title_;
    bool stale_;
    std::string personId_;
    OSButton* preview_;
    TextBlock* staleNote_ = nullptr;
};

}  // namespace tavik
