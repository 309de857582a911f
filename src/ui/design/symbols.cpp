#include "ui/design/symbols.h"

#include "ui/design/design_resources.h"
#include "ui/design/symbol_table.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavik {

std::optional<QString> Symbols::resource(const QString& name) {
    const QByteArray key = name.toUtf8();
    const auto& table = symbolTable();
    auto it = std::lower_bound(table.begin(), table.end(), key, [](const SymbolEntry& e, const QByteArray& k) {
        return std::strcmp(e.name, k.constData()) < 0;
    });
    if (it == table.end() || std::strcmp(it->name, key.constData()) != 0) return std::nullopt;
    return QString::fromLatin1(it->resource);
}

bool Symbols::has(const QString& name) { return resource(name).has_value(); }

QStringList Symbols::names() {
    QStringList out;
    for (const auto& e : symbolTable()) out << QString::fromLatin1(e.name);
    return out;
}

QImage Symbols::image(const QString& name, double points, const QColor& color, double scale) {
    const auto path = resource(name);
    if (!path || points <= 0 || scale <= 0) return {};
    ensureDesignResources();
    QSvgRenderer renderer(*path);
    if (!renderer.isValid()) return {};
    const int px = std::max(1, static_cast<int>(std::lround(points * scale)));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Keep the picture's proportions inside the square.
        QSizeF natural = renderer.viewBoxF().size();
        if (natural.isEmpty()) natural = QSizeF(16, 16);
        const double fit = std::min(px / natural.width(), px / natural.height());
        const QSizeF drawn = natural * fit;
        renderer.render(&p, QRectF((px - drawn.width()) / 2, (px - drawn.height()) / 2, drawn.width(), drawn.height()));
        // The pictures carry only shape; the ink is ours.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), color);
    }
    img.setDevicePixelRatio(scale);
    return img;
}

QPixmap Symbols::pixmap(const QString& name, double points, const QColor& color, double scale) {
    return QPixmap::fromImage(image(name, points, color, scale));
}

}  // namespace tavik
