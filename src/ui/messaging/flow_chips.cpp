#include "ui/messaging/flow_chips.h"

#include "ui/design/os.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavik {
namespace {

constexpr double kChipPadX = 9;
constexpr double kChipPadY = 4;
constexpr double kChipRimOpacity = 0.32;

// One quick reply: its title on one line in a stroked capsule.
class FlowChip : public QWidget {
public:
    FlowChip(const QString& title, const QColor& ink, QWidget* parent)
        : QWidget(parent), title_(title), ink_(ink), font_(OS::tavikText(12, QFont::Medium)) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        QFontMetricsF m(font_);
        return QSizeF(m.horizontalAdvance(title_) + 2 * kChipPadX, m.height() + 2 * kChipPadY).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Stroked inside its edge: the half-point inset keeps the line whole.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor rim = ink_;
        rim.setAlphaF(kChipRimOpacity);
        p.setPen(QPen(rim, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(ink_);
        p.setFont(font_);
        p.drawText(rect(), Qt::AlignCenter, title_);
    }

private:
    QString title_;
    QColor ink_;
    QFont font_;
};

}  // namespace

FlowChips::FlowChips(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(kGap);
}

FlowChips::FlowChips(const QStringList& titles, const QColor& ink, QWidget* parent) : FlowChips(parent) {
    titles_ = titles;
    QList<QWidget*> chips;
    for (const QString& title : titles_) chips.append(new FlowChip(title, ink, this));
    setChips(chips);
}

void FlowChips::setChips(const QList<QWidget*>& chips) {
    while (QLayoutItem* row = column_->takeAt(0)) {
        // Rows are plain layouts; the chips they held go with the old list.
        delete row;
    }
    for (QWidget* old : chips_)
        if (!chips.contains(old)) old->deleteLater();
    chips_ = chips;
    for (int at = 0; at < chips_.size(); at += kPerRow) {
        auto* row = new QHBoxLayout;
        row->setSpacing(kGap);
        for (int i = at; i < at + kPerRow && i < chips_.size(); ++i) {
            chips_[i]->setParent(this);
            row->addWidget(chips_[i], 0, Qt::AlignVCenter);
            chips_[i]->show();
        }
        row->addStretch(1);
        column_->addLayout(row);
    }
}

QList<int> FlowChips::rowSizes() const {
    QList<int> sizes;
    for (int at = 0; at < chips_.size(); at += kPerRow) sizes.append(std::min(kPerRow, int(chips_.size()) - at));
    return sizes;
}

}  // namespace tavik
