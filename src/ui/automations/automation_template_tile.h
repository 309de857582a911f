#pragma once
// The square tile an automation template or step shows its mark on: a
// rounded charcoal gradient with a light rim and the symbol in white.
// Stands in for the marks' own artwork until the step editors bring it.
#include <QString>
#include <QWidget>

class QPainter;

namespace tavik {

class AutomationTemplateTile : public QWidget {
    Q_OBJECT
public:
    AutomationTemplateTile(QString symbol, double side, QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    QSize sizeHint() const override;

    // Draws the tile filling the square `rect`.
    static void paint(QPainter& p, const QRectF& rect, const QString& symbol);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    double side_;
};

}  // namespace tavik
