#pragma once
// A wrapped, aligned text in one font and colour with extra space between
// lines; its height follows its width. Covered by the startup reveal while
// that holds it.
#include <QColor>
#include <QFont>
#include <QWidget>

namespace tavik {

class TextBlock : public QWidget {
    Q_OBJECT
public:
    TextBlock(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const QColor& color);
    void setLineSpacing(double extra);
    void setAlignment(Qt::Alignment a);
    // Letter spacing in points (tracking).
    void setTracking(double points);
    // Shows the text through the start-up decode reveal instead of a plain
    // startup piece: covered while the reveal runs, unless motion is reduced.
    // The character-decode drawing itself comes with the bookings' text art;
    // until then the covered text shows the piece's bar.
    void setDecodeReveal(bool on);
    bool decodeReveal() const { return decodeReveal_; }

    QString text() const { return text_; }
    QColor color() const { return color_; }
    double lineSpacing() const { return lineSpacing_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    // Number of lines at a width.
    int lineCount(double width) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double layoutHeight(double width, int* lines = nullptr, QPainter* p = nullptr, double top = 0) const;
    QFont effectiveFont() const;

    QString text_;
    QFont font_;
    QColor color_;
    double lineSpacing_ = 0;
    double tracking_ = 0;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
    bool decodeReveal_ = false;
};

}  // namespace tavik
