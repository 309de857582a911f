#pragma once
// The full screen of the server-side history import: symbol, title and
// detail, the counts card, the failure and limited-history notes and the
// actions. Built afresh from the monitor's values; it calls its two actions
// and nothing else.
#include "core/messaging/history_import.h"

#include <QLocale>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace tavik {

class SetupPillButton;

class HistoryImportScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kAccessibilityId = "tavik.history.progress";
    static constexpr double kMaxWidth = 540;
    static constexpr double kRadius = 28;

    HistoryImportScreen(HistoryImportProgress progress, std::optional<std::string> error, bool resuming,
                        std::function<void()> dismiss, std::function<void()> resume, const Clock& clock,
                        QWidget* parent = nullptr);

    // A count in the user's locale, with grouping ("12,345" in English).
    static QString count(std::int64_t n, const QLocale& locale = QLocale());

    QString symbolName() const;
    QString statusLabel() const;  // empty while running (the bar shows instead)
    QString note() const;
    std::optional<QString> limitedNote() const;
    SetupPillButton* resumeButton() const { return resume_; }
    SetupPillButton* inboxButton() const { return inbox_; }
    const HistoryImportProgress& progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HistoryImportProgress progress_;
    SetupPillButton* resume_ = nullptr;
    SetupPillButton* inbox_ = nullptr;
};

// The compact bar above the inbox while the full screen is sent away: symbol,
// label, the message count and a chevron. A click anywhere reopens the screen.
class HistoryImportBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 44;

    HistoryImportBar(std::function<void()> open, QWidget* parent = nullptr);
    void setProgress(const HistoryImportProgress& progress);
    QString label() const;
    QString countText() const { return HistoryImportScreen::count(progress_.messages); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    HistoryImportProgress progress_;
    std::function<void()> open_;
};

}  // namespace tavik
