#pragma once
// "Hidden from the inbox": the accounts the user excluded and the
// conversations kept out as junk or automation, each with a "Restore"
// button, above a field that excludes one more handle. The inbox filter
// panel shows it in a popover and hands it `reload`, which runs after every
// restore and every exclusion made here so the inbox rebuilds from the store.
//
// The list is read each time the panel comes on screen and after every
// change made here. Reads and writes wait on the database queue from the
// main thread; nothing on that queue waits for the main thread in return.
#include "core/messaging/thread_query.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tavik {

class Clock;
class GhostRows;
class OSButton;
class OSPillButton;
class TavikDB;

// One listed conversation: name and reason label over the second line, the
// "Restore" pill at the end.
class HiddenThreadRow : public QWidget {
    Q_OBJECT
public:
    HiddenThreadRow(const ThreadQuery::Hidden& row, std::function<void()> restore, QWidget* parent = nullptr);

    const ThreadQuery::Hidden& row() const { return row_; }
    QString title() const;
    QString reasonText() const;
    QColor reasonColor() const;
    QString secondLine() const;
    OSPillButton* restoreButton() const { return restore_; }

private:
    ThreadQuery::Hidden row_;
    QLabel* title_;
    QWidget* reason_;
    QLabel* second_;
    OSPillButton* restore_;
};

class HiddenThreads : public QWidget {
    Q_OBJECT
public:
    // Where the list is read and the writes go.
    struct Env {
        TavikDB& db;
        const Clock& clock;
        // The workspace store and the system clock.
        static Env app();
    };

    explicit HiddenThreads(std::function<void()> reload, QWidget* parent = nullptr);
    HiddenThreads(Env env, std::function<void()> reload, QWidget* parent = nullptr);

    static constexpr int kWidth = 380;
    static constexpr int kListMaxHeight = 280;
    static const char* const kTitle;
    static const char* const kExplanation;
    static const char* const kEmptyCaption;
    // Said under the field when Return or "Add" finds no handle in it.
    static const char* const kBlankHandle;

    // What the panel lists, newest first.
    const std::vector<ThreadQuery::Hidden>& rows() const { return rows_; }
    // The rows as drawn, in order.
    std::vector<HiddenThreadRow*> rowViews() const;
    // Whether a divider is drawn under the row at `index`.
    bool dividerUnder(int index) const;
    QLineEdit* field() const { return field_; }
    OSButton* addButton() const { return add_; }
    QLabel* blankNote() const { return blankNote_; }
    QScrollArea* list() const { return scroll_; }
    GhostRows* emptyState() const { return empty_; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    void commit();
    void restore(const ThreadQuery::Hidden& row);
    void read();
    void rebuild();
    void restyle();

    Env env_;
    std::function<void()> reload_;
    std::vector<ThreadQuery::Hidden> rows_;

    QLabel* title_;
    QLabel* explanation_;
    QWidget* addRow_;
    QLineEdit* field_;
    OSButton* add_;
    QLabel* blankNote_;
    QScrollArea* scroll_;
    QWidget* listBody_;
    QVBoxLayout* listColumn_;
    GhostRows* empty_;
};

}  // namespace tavik
