#include "ui/leads/focused_window_header.h"

#include "ui/design/os.h"
#include "ui/design/os_pill_button.h"
#include "ui/leads/symbol_tile.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tavik {
namespace {

// One line of text that takes the width it is given and ends in an ellipsis
// when that is too little (a name of any length never widens the window).
class HeaderTextLine : public QWidget {
public:
    HeaderTextLine(const QString& text, const QFont& font, const QColor& color) : text_(text), color_(color) {
        setFont(font);
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(text_))), int(std::ceil(metrics.height()))};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(color_);
        const QString shown = QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    QString text_;
    QColor color_;
};

}  // namespace

FocusedWindowHeader::FocusedWindowHeader(Fields fields, std::function<void()> close, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), close_(std::move(close)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(28, 24, 20, 0);
    row->setSpacing(14);

    tile_ = new SymbolTile(fields_.glyph, kTileSide, kTileRadius, kGlyphPoints);
    row->addWidget(tile_, 0, Qt::AlignVCenter);

    auto* words = new QVBoxLayout;
    words->setSpacing(3);
    words->addStretch(1);
    words->addWidget(new HeaderTextLine(fields_.title, OS::tavikText(kTitlePoints, QFont::DemiBold), OS::text().light));
    words->addWidget(new HeaderTextLine(fields_.subtitle, OS::tavikText(kSubtitlePoints), OS::dim().light));
    words->addStretch(1);
    row->addLayout(words, 1);

    closeButton_ = new OSPillButton({.glyph = QStringLiteral("xmark"), .label = QString(), .height = kCloseSide},
                                    [this](OSPillButton::Done done) {
                                        done();
                                        if (close_) close_();
                                    });
    closeButton_->setAccessibleName(QString::fromLatin1(kCloseName));
    closeButton_->setToolTip(QString::fromLatin1(kCloseName));
    row->addWidget(closeButton_, 0, Qt::AlignTop);
}

}  // namespace tavik
