#pragma once
// One system symbol drawn at a point size in one colour; its box is a square
// of that size unless a frame is set.
#include <QColor>
#include <QWidget>

#include <optional>

namespace tavik {

class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& name, double points, const QColor& color, QWidget* parent = nullptr);

    void setName(const QString& name);
    void setColor(const QColor& color);
    void setPoints(double points);
    void setFrame(QSizeF frame);  // centred in this frame
    QString name() const { return name_; }

    QSize sizeHint() const override;

    // Draws `name` centred in `rect`; used by widgets that paint themselves.
    static void paint(QPainter& p, const QString& name, double points, const QColor& color, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
    double points_;
    QColor color_;
    std::optional<QSizeF> frame_;
};

}  // namespace tavik
