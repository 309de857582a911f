#pragma once
// Chips laid out two to a row, in order, the last row holding one when the
// count is odd. Chips are not measured: a row always holds two, and two wide
// chips share their row by cutting their names rather than one moving down.
// Used for a message's quick replies and for the filter panel's views.
#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <vector>

class QVBoxLayout;

namespace tavik {

class FlowChips : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPerRow = 2;
    static constexpr int kGap = 6;

    explicit FlowChips(QWidget* parent = nullptr);
    // A message's quick replies: small outlined chips that show what was
    // offered; clicking them does nothing.
    FlowChips(const QStringList& titles, const QColor& ink, QWidget* parent = nullptr);

    // Replaces the chips; the container takes them over.
    void setChips(const QList<QWidget*>& chips);
    const QList<QWidget*>& chips() const { return chips_; }
    const QStringList& titles() const { return titles_; }
    // The chips per row, in order.
    QList<int> rowSizes() const;

    // The items cut into rows of two, in order.
    template <typename T>
    static std::vector<std::vector<T>> rows(const std::vector<T>& items) {
        std::vector<std::vector<T>> out;
        for (std::size_t at = 0; at < items.size(); at += kPerRow)
            out.emplace_back(items.begin() + at, items.begin() + std::min(items.size(), at + kPerRow));
        return out;
    }

private:
    QVBoxLayout* column_;
    QList<QWidget*> chips_;
    QStringList titles_;
};

}  // namespace tavik
