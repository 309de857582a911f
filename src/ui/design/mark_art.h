#pragma once
// The product's brand mark, found among the program's resources and handed
// out as images for dark and light backgrounds, as a sharp bitmap rendered
// for an exact point size and screen scale (cached), and as the small
// picture of the menu bar. Marks are never tinted.
#include <QImage>
#include <QPixmap>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace tavik {

class MarkArt {
public:
    using Loader = std::function<std::optional<QImage>(const QString& name)>;

    // The program's own lookup: its compiled-in pictures first, then a loose
    // "<name>.png" beside the executable.
    static std::optional<QImage> loadMark(const QString& name);

    explicit MarkArt(Loader loader = &MarkArt::loadMark);
    static MarkArt& shared();

    // The mark for a light (true) or dark background, `points` square at
    // the main screen's scale (2 without a screen).
    std::optional<QPixmap> image(bool light, double points);
    std::optional<QPixmap> image(bool light, double points, double scale);
    // Exactly 22 x 22 points at `scale` pixels per point, from the mark for
    // dark backgrounds only, fitted and centred; in its own colours.
    static constexpr double kMenuBarPoints = 22;
    std::optional<QImage> menuBarImage(double scale = 1);

    // Computed once: the default mark (or its fallback) and the mark for
    // light backgrounds.
    const std::optional<QImage>& markImage();
    const std::optional<QImage>& markDark();

    size_t cacheSize() const { return cache_.size(); }

private:
    std::optional<QImage> darkSource();

    Loader loader_;
    std::map<QString, QPixmap> cache_;
    std::optional<std::optional<QImage>> markImage_;
    std::optional<std::optional<QImage>> markDark_;
};

std::optional<QPixmap> tavikMarkAt(bool light, double points);

}  // namespace tavik
