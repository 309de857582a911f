#pragma once
// A layout that places its widgets left to right and wraps them onto further
// rows like words in a paragraph (rows of chips: tags, notes, priority tabs).
// Each widget keeps its size hint; rows are leading-aligned and hang from
// their top edge; a widget wider than the row overflows to the right rather
// than being squeezed. Hidden widgets take no place. The height follows the
// width (heightForWidth), so a parent layout gives the rows the room they need.
#include <QLayout>
#include <QList>

namespace tavik {

class FlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(double spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    double flowSpacing() const { return spacing_; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> items_;
    double spacing_;
};

}  // namespace tavik
