#pragma once
// Lays the server-side history import over a wrapped view (the inbox): the
// full import screen while an import is shown and not sent away, or the
// compact bar above the wrapped view while it is. It owns the import monitor
// and runs its watch for the key of `identity` and `enabled`: a new key
// stops the running watch and, when enabled, starts a new one (which first
// clears what was shown).
#include "core/messaging/history_import.h"
#include "core/util/subscription.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace tavik {

class HistoryImportBar;
class HistoryImportScreen;

class HistoryImportSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr double kBarGap = 8;

    struct Env {
        DelayScheduler* scheduler = nullptr;  // null: the program's main-thread scheduler
        const Clock* clock = nullptr;         // null: the system clock
        HistoryImportMonitor::Load load;      // null: the shared link's status read
        HistoryImportMonitor::Load resume;    // null: the shared link's resume
    };

    // Takes `content` as its child.
    HistoryImportSurface(QWidget* content, Env env, QWidget* parent = nullptr);
    ~HistoryImportSurface() override;

    // The host's current key; the watch follows it once the surface is shown.
    void setKey(const std::string& identity, bool enabled);
    const std::string& identity() const { return identity_; }
    bool enabled() const { return enabled_; }

    HistoryImportMonitor& monitor() { return *monitor_; }
    QWidget* content() const { return content_; }
    // What shows now; null when hidden.
    HistoryImportScreen* screen() const { return screen_; }
    HistoryImportBar* bar() const;

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void restartWatch();
    void refresh();
    void place();

    Env env_;
    std::unique_ptr<HistoryImportMonitor> monitor_;
    QWidget* content_;
    HistoryImportBar* bar_;
    HistoryImportScreen* screen_ = nullptr;
    std::string identity_;
    bool enabled_ = false;
    bool shown_ = false;
    std::string watchedKey_;
    bool watchedOnce_ = false;
    std::vector<Subscription> watches_;
};

}  // namespace tavik
