#pragma once
// The capsule action button of the account pages: an optional symbol before
// (or after) the label, filled or outlined, at a fixed height and font size.
// On charcoal it draws its light-on-dark variant. A sheet may give its own
// fill and ink. Clicks go to `clicked` like any button's.
#include "ui/design/os_button.h"

#include <QColor>
#include <optional>

namespace tavik {

class PillButton : public OSButton {
    Q_OBJECT
public:
    struct Look {
        bool filled = true;
        double height = 36;  // 0: from the padding
        double fontSize = 12.5;
        double padX = 16;
        double padY = 0;
        QFont::Weight weight = QFont::DemiBold;
        std::optional<QColor> fill;  // replaces the filled or outlined look's fill
        std::optional<QColor> ink;
    };

    PillButton(const QString& label, const QString& symbol, const Look& look, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return label_; }
    void setSymbol(const QString& symbol, bool trailing = false);
    QString symbol() const { return symbol_; }
    const Look& look() const { return look_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    QColor fillColor() const;
    QColor inkColor() const;

    QString label_;
    QString symbol_;
    bool trailing_ = false;
    Look look_;
};

}  // namespace tavik
