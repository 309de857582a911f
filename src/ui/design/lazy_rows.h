#pragma once
// The shared list of long lists, placed by its caller inside a scroll area.
// Retained mode keeps rows once shown and reveals them progressively, with a
// footer ("37 more" beside a small spinner) whose sentinel asks for the next
// page. Recycling mode builds only the rows near the visible part of the
// viewport and lets go of the rest.
#include "ui/design/lazy_rows_model.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace tavik {

class LazyRows : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool recycles = false;
        bool animatesInsertion = true;
        double spacing = 0;
        int page = 24;
        std::optional<QString> listID;
        std::optional<QColor> moreTint;
        std::function<void(int)> onShown;
        // The scroll area's viewport the footer is measured in; none: the
        // footer fires on appearance alone.
        QWidget* viewport = nullptr;
        double viewportHeight = 0;  // 0: the viewport's own height
    };
    // Builds the row of the item at `index`.
    using RowBuilder = std::function<QWidget*(int index)>;

    LazyRows(Options options, RowBuilder row, QWidget* parent = nullptr, DelayScheduler* scheduler = nullptr);
    ~LazyRows() override;

    // The identities of all items, in display order.
    void setItems(std::vector<QString> ids);
    void setListID(std::optional<QString> id);
    // The process's memory valve released its caches.
    void memoryReleased();
    // The same for every list alive now (main thread).
    static void memoryReleasedEverywhere();

    const LazyRowsModel& model() const { return *model_; }
    // Rows currently built, in order.
    std::vector<QWidget*> builtRows() const;
    QWidget* footer() const;
    QString footerText() const;

protected:
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Footer;
    void sync();
    void syncRecycled();
    void measureFooter();
    void watchAncestors();

    Options options_;
    RowBuilder row_;
    std::unique_ptr<DelayScheduler> ownScheduler_;
    DelayScheduler* scheduler_;
    std::unique_ptr<LazyRowsModel> model_;
    std::unique_ptr<SentinelTrigger> sentinel_;
    std::vector<QString> ids_;
    std::map<QString, QWidget*> rows_;
    QWidget* rowBox_;
    QVBoxLayout* rowLayout_;
    Footer* footer_;
    bool appeared_ = false;
    double recycledRowHeight_ = 0;
    std::vector<QPointer<QWidget>> watched_;
};

}  // namespace tavik
