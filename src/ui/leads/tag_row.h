#pragma once
// One line of the tag picker's list: a glyph (the tag's art for a row that
// names a tag, else the system symbol) and a text, the whole width one
// button, washed faintly while the pointer is over it.
#include "ui/design/os_button.h"

#include <QString>

#include <functional>
#include <optional>

namespace tavik {

class TagRow : public OSButton {
    Q_OBJECT
public:
    // `glyph`: a system symbol name, or "tag" for a row that names a tag.
    TagRow(QString glyph, QString text, std::function<void()> run, QWidget* parent = nullptr);

    const QString& glyph() const { return glyph_; }
    const QString& rowText() const { return text_; }

    static constexpr double kGlyphColumn = 16;
    static constexpr double kGap = 8;
    static constexpr double kHeight = 28;

    QSize sizeHint() const override;

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    QString glyph_;
    QString text_;
};

}  // namespace tavik
