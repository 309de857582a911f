#pragma once
// The small pieces every page of the account security sheet shares: its two
// colours and type sizes, the white card, the capsule button in its primary
// and secondary variants, the single-line code field, and a label.
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLineEdit>
#include <QRectF>

class QLabel;
class QVBoxLayout;

namespace tavik {

namespace security {
QColor ink();     // sRGB 0.145, 0.153, 0.161
QColor canvas();  // sRGB 0.953, 0.953, 0.969
QColor secondaryText();

// The sheet's text styles.
QFont largeTitle();
QFont title3();
QFont headline();
QFont body();
QFont subheadline();
QFont footnote();
QFont code();

// A wrapping label in a font and colour; `selectable` lets the text be selected.
QLabel* label(const QString& text, const QFont& font, const QColor& color, bool selectable = false);
// Fills the widget's rectangle, rounded with `radius`, in `color` (the
// cards, plates and fields of the sheet).
void paintPlate(QWidget* widget, double radius, const QColor& color);
// A label with a symbol before it.
QWidget* symbolLabel(const QString& text, const QString& symbol, const QFont& font, const QColor& color);
}  // namespace security

// White card: content stacked with 16 points between items, inset 22 points,
// corner radius 26.
class SecurityCard : public QFrame {
    Q_OBJECT
public:
    explicit SecurityCard(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }
    void add(QWidget* w);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* column_;
};

// Capsule button: ink on canvas (secondary) or white on ink (primary); drawn
// at 0.45 opacity when disabled and 0.75 while pressed. The title wraps onto
// centred lines and the capsule grows with it.
class SecurityButton : public QAbstractButton {
    Q_OBJECT
public:
    SecurityButton(const QString& title, bool secondary, const QString& symbol = {}, QWidget* parent = nullptr);
    bool secondary() const { return secondary_; }
    void setSecondary(bool secondary);
    // The opacity the label and capsule are drawn at now.
    double drawOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // The title laid out in a button `width` wide.
    QRectF titleBox(double width) const;
    bool secondary_;
    QString symbol_;
};

// Single-line code field on a canvas-coloured rounded rectangle: fixed-width
// body text, no filtering, no trimming, nothing on Return.
class SecurityCodeInput : public QLineEdit {
    Q_OBJECT
public:
    explicit SecurityCodeInput(const QString& placeholder, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace tavik
