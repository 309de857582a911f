#include "ui/messaging/flow_chips.h"

#include "ui/design/os.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavik {
namespace {

constexpr int kChipsPerRow = 2;
constexpr int kChipGap = 6;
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

FlowChips::FlowChips(const QStringList& titles, const QColor& ink, QWidget* parent) : QWidget(parent), titles_(titles) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kChipGap);
    for (int at = 0; at < titles_.size(); at += kChipsPerRow) {
        auto* row = new QHBoxLayout;
        row->setSpacing(kChipGap);
        for (int i = at; i < at + kChipsPerRow && i < titles_.size(); ++i)
            row->addWidget(new FlowChip(titles_[i], ink, this), 0, Qt::AlignVCenter);
        row->addStretch(1);
        rows->addLayout(row);
    }
}

QList<int> FlowChips::rowSizes() const {
    QList<int> sizes;
    for (int at = 0; at < titles_.size(); at += kChipsPerRow)
        sizes.append(std::min(kChipsPerRow, int(titles_.size()) - at));
    return sizes;
}

}  // namespace tavik
