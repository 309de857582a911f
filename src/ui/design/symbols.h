#pragma once
// System symbols by name ("arrow.up.right", "sparkle"), drawn from the
// program's own SVG pictures and tinted with one colour.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavik {

class Symbols {
public:
    // Resource path of the picture for a name; nullopt for an unknown name.
    static std::optional<QString> resource(const QString& name);
    static bool has(const QString& name);
    static QStringList names();

    // The symbol drawn into a square of `points` design points at the
    // device pixel ratio `scale`, filled with `color`. An unknown name gives
    // a null image (callers keep their own fallback).
    static QImage image(const QString& name, double points, const QColor& color, double scale = 1.0);
    static QPixmap pixmap(const QString& name, double points, const QColor& color, double scale = 1.0);
};

}  // namespace tavik
