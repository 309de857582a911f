#pragma once
// The round refresh chip at the end of the suggested-reply row: one glyph in
// a 34-point circle, a little darker while the pointer is over it.
#include "ui/design/os_button.h"

#include <QString>

#include <functional>

namespace tavik {

class MoreSuggestions : public OSButton {
    Q_OBJECT
public:
    static constexpr int kSide = 34;

    explicit MoreSuggestions(
        QString glyph, std::function<void()> action = [] {}, QWidget* parent = nullptr);

    const QString& glyph() const { return glyph_; }
    QSize sizeHint() const override { return {kSide, kSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    QString glyph_;
};

}  // namespace tavik
