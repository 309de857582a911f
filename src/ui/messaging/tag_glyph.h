#pragma once
// The glyph of an art id: its full-colour art when the program ships one
// (keeping its own colours), else the template icon of that name, else the
// fallback icon, both in the caller's colour; nothing when none of them
// exists. Hidden from assistive technology.
#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace tavik {

class TagGlyph : public QWidget {
    Q_OBJECT
public:
    TagGlyph(QString name, double size, std::optional<QString> fallback = std::nullopt, QWidget* parent = nullptr);

    // The colour template icons take; art ignores it.
    void setTint(const QColor& tint);
    const QString& name() const { return name_; }
    QSize sizeHint() const override;

    // The glyph name of a tag label: the label's art id when the program
    // has a picture for it, else none (the tag is then shown without one).
    static std::optional<QString> forTag(const QString& label);

    enum class Drawn { art, icon, fallback, nothing };
    // What `paint` would draw for the name and fallback.
    static Drawn resolve(const QString& name, const std::optional<QString>& fallback);
    // Draws into the `size` square centred in `box`, at the painter's device scale.
    static Drawn paint(QPainter& p, const QRectF& box, const QString& name, double size,
                       const std::optional<QString>& fallback, const QColor& tint);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
    double size_;
    std::optional<QString> fallback_;
    QColor tint_;
};

}  // namespace tavik
