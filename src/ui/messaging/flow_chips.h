#pragma once
// Quick replies as small outlined chips, two to a row. They show what was
// offered; clicking them does nothing.
#include <QColor>
#include <QStringList>
#include <QWidget>

namespace tavik {

class FlowChips : public QWidget {
    Q_OBJECT
public:
    FlowChips(const QStringList& titles, const QColor& ink, QWidget* parent = nullptr);

    const QStringList& titles() const { return titles_; }
    // The chips per row, in order.
    QList<int> rowSizes() const;

private:
    QStringList titles_;
};

}  // namespace tavik
