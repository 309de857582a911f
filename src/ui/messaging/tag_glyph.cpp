#include "ui/messaging/tag_glyph.h"

#include "core/messaging/inbox_icon_catalog.h"
#include "ui/messaging/tag_art.h"

#include <QHash>
#include <QPainter>

#include <cmath>
#include <utility>

namespace tavik {
namespace {

double tagGlyphScale(const QPainter& p) {
    const QPaintDevice* device = p.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

}  // namespace

TagGlyph::TagGlyph(QString name, double size, std::optional<QString> fallback, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(size), fallback_(std::move(fallback)), tint_(Qt::black) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setFixedSize(sizeHint());
}

void TagGlyph::setTint(const QColor& tint) {
    if (tint_ == tint) return;
    tint_ = tint;
    update();
}

QSize TagGlyph::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

std::optional<QString> TagGlyph::forTag(const QString& label) {
    // Lists paint the same few tags thousands of times: each label is looked up once.
    static QHash<QString, std::optional<QString>> known;
    if (auto hit = known.constFind(label); hit != known.constEnd()) return *hit;
    std::optional<QString> name;
    if (const auto slug = InboxIconCatalog::tagAsset(label.toStdString()); slug && !slug->empty()) {
        const QString id = QString::fromStdString(*slug);
        if (resolve(id, std::nullopt) != Drawn::nothing) name = id;
    }
    if (known.size() > 4096) known.clear();
    known.insert(label, name);
    return name;
}

TagGlyph::Drawn TagGlyph::resolve(const QString& name, const std::optional<QString>& fallback) {
    if (TagArt::has(name)) return Drawn::art;
    if (Phosphor::icon(name)) return Drawn::icon;
    if (fallback && Phosphor::icon(*fallback)) return Drawn::fallback;
    return Drawn::nothing;
}

TagGlyph::Drawn TagGlyph::paint(QPainter& p, const QRectF& box, const QString& name, double size,
                                const std::optional<QString>& fallback, const QColor& tint) {
    const QRectF square(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    const double scale = tagGlyphScale(p);
    const Drawn drawn = resolve(name, fallback);
    switch (drawn) {
        case Drawn::art:
            if (auto art = TagArt::art(name, size, scale)) placeGlyph(p, square, *art);
            break;
        case Drawn::icon:
        case Drawn::fallback: {
            const QImage icon = Phosphor::tinted(drawn == Drawn::icon ? name : *fallback, size, tint, scale);
            placeGlyph(p, square, icon);
            break;
        }
        case Drawn::nothing:
            break;
    }
    return drawn;
}

void TagGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(p, QRectF(rect()), name_, size_, fallback_, tint_);
}

}  // namespace tavik
