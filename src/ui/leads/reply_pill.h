#pragma once
// One chip of the suggested-reply row: a capsule with a glyph slot and the
// kind's label. Selected, it is charcoal with near-white ink; while its fetch
// runs a small spinner replaces the glyph and the label reads "Drafting…";
// when its draft holds claims to check, the glyph is a warning triangle.
#include "ui/design/os_button.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QString>

#include <functional>

namespace tavik {

class BenchSpinner;

class ReplyPill : public OSButton {
    Q_OBJECT
public:
    static constexpr double kHeight = 32;
    static constexpr double kPadding = 12;
    static constexpr double kSpacing = 7;
    static constexpr double kSlot = 18;
    static constexpr const char* kDrafting = "Drafting\u2026";

    ReplyPill(QString label, std::function<void()> tap, QWidget* parent = nullptr);

    void setState(bool selected, bool working, bool warn);
    bool selected() const { return selected_; }
    bool working() const { return working_; }
    bool warn() const { return warn_; }
    // What the chip reads now.
    QString shownText() const;
    QString glyph() const;

    // The charcoal of a selected chip and of the insert button, top to
    // bottom over `box`, and the near-white ink drawn on it.
    static QLinearGradient charcoal(const QRectF& box);
    static QColor ink();
    static QFont font();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void paintLabel(QPainter& p, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeSpinner();

    QString label_;
    bool selected_ = false;
    bool working_ = false;
    bool warn_ = false;
    BenchSpinner* spinner_;
};

}  // namespace tavik
