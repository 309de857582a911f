#pragma once
// A system symbol centred on a quiet rounded square: the glyph tile that leads
// a focused window's header and each of its explanation rows.
#include <QString>
#include <QWidget>

namespace tavik {

class SymbolTile : public QWidget {
    Q_OBJECT
public:
    SymbolTile(const QString& symbol, double side, double radius, double symbolPoints, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    double side() const { return side_; }
    double radius() const { return radius_; }
    double symbolPoints() const { return symbolPoints_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    double side_;
    double radius_;
    double symbolPoints_;
};

}  // namespace tavik
