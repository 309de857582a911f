// Fitted decodes through the picture loader against a plain loop of scaled
// reads. 500 photos of 3,000 × 2,000 pixels (JPEGs made at start) are loaded
// for a box of 244 × 305 points through `PictureLoader`: the first pass reads
// each at its thumbnail size and keeps a copy on disk, the second (after
// `ArtCache::forget()`, as on a later launch) reads the kept copies. The plain
// loop reads the same files with `QImageReader` at the same size, one after
// the other. The ratio of the first pass to the plain loop aims at 1.3 or
// less. Last, the cost of a cache hit. Run by hand from a Release build:
//   build/bench/bench_picture_loader_bench
#include "ui/design/art_cache.h"
#include "ui/design/picture_loader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using BenchClock = std::chrono::steady_clock;

int kPhotos = 500;  // a first argument asks for fewer (or more)
constexpr int kVariants = 6;
constexpr int kPhotoWidth = 3000;
constexpr int kPhotoHeight = 2000;
const QSizeF kBox(244, 305);

// A photo-like picture: gradients, shapes and fine grain, so the encoder has
// real detail to keep.
std::string makePhotoBytes(int variant) {
    QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, kPhotoWidth, kPhotoHeight);
    sky.setColorAt(0, QColor::fromHsv((variant * 50) % 360, 120, 240));
    sky.setColorAt(1, QColor::fromHsv((variant * 50 + 140) % 360, 200, 90));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 60; ++i) {
        p.setBrush(QColor::fromHsv((i * 37 + variant * 11) % 360, 150, 200, 140));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF((i * 977 + variant * 131) % kPhotoWidth, (i * 613 + variant * 71) % kPhotoHeight),
                      40 + (i * 13) % 260, 30 + (i * 29) % 200);
    }
    p.end();
    for (int y = 0; y < kPhotoHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kPhotoWidth; ++x) {
            const int grain = static_cast<int>((x * 7919u + y * 104729u + variant * 31u) % 17u) - 8;
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(qRed(c) + grain, 0, 255), std::clamp(qGreen(c) + grain, 0, 255),
                          std::clamp(qBlue(c) + grain, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes.toStdString();
}

double seconds(BenchClock::time_point since) {
    return std::chrono::duration<double>(BenchClock::now() - since).count();
}

double loaderPass(const std::vector<std::string>& paths) {
    int delivered = 0;
    int missing = 0;
    const auto start = BenchClock::now();
    for (const auto& path : paths)
        tavik::PictureLoader::request(path, kBox, [&](std::optional<tavik::ArtPicture> picture) {
            ++delivered;
            if (!picture) ++missing;
        });
    while (delivered < static_cast<int>(paths.size()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    const double took = seconds(start);
    if (missing) std::printf("  (%d pictures failed to load)\n", missing);
    return took;
}

double plainPass(const std::vector<fs::path>& files, QSize scaled) {
    const auto start = BenchClock::now();
    for (const auto& file : files) {
        QImageReader reader(QString::fromStdString(file.string()));
        reader.setScaledSize(scaled);
        const QImage image = reader.read();
        if (image.isNull()) std::printf("  (a plain read failed)\n");
    }
    return seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1) kPhotos = std::max(1, std::atoi(argv[1]));
    QTemporaryDir dir;
    const fs::path workspace = dir.path().toStdString();
    const fs::path media = workspace / "ig-media";
    fs::create_directories(media);

    std::printf("making %d photos of %d x %d...\n", kPhotos, kPhotoWidth, kPhotoHeight);
    std::vector<std::string> variants;
    for (int v = 0; v < kVariants; ++v) variants.push_back(makePhotoBytes(v));
    std::vector<std::string> paths;
    std::vector<fs::path> files;
    for (int i = 0; i < kPhotos; ++i) {
        const std::string name = "bench_" + std::to_string(i) + ".jpg";
        std::ofstream(media / name, std::ios::binary) << variants[static_cast<std::size_t>(i % kVariants)];
        paths.push_back("ig-media/" + name);
        files.push_back(media / name);
    }

    tavik::ArtCache::Source source;
    source.resolve = [workspace](const std::string& stored, std::string_view) -> std::optional<fs::path> {
        const fs::path file = workspace / stored;
        if (!fs::exists(file)) return std::nullopt;
        return file;
    };
    source.keptFolder = [media] { return media / ".fit"; };
    tavik::ArtCache::install(source);

    // The size the loader reads these at: 2 × s × the longer side, s the fill scale doubled.
    const double s = 2.0 * std::max(kBox.width() / kPhotoWidth, kBox.height() / kPhotoHeight);
    const int most = static_cast<int>(std::ceil(2.0 * s * kPhotoWidth));
    const QSize scaled = QSize(kPhotoWidth, kPhotoHeight).scaled(most, most, Qt::KeepAspectRatio);
    std::printf("fitted size for %gx%g: %dx%d\n", kBox.width(), kBox.height(), scaled.width(), scaled.height());

    plainPass(files, scaled);  // warms the file cache for both sides
    const double plain = plainPass(files, scaled);
    const double loaderFirst = loaderPass(paths);
    tavik::ArtCache::forget();
    const double loaderKept = loaderPass(paths);
    const double plainAgain = plainPass(files, scaled);
    const double plainBest = std::min(plain, plainAgain);

    std::printf("plain QImageReader loop:        %7.3f s  (%.2f ms a photo)\n", plainBest, plainBest * 1000 / kPhotos);
    std::printf("PictureLoader, first pass:      %7.3f s  (%.2f ms a photo, kept copies written)\n", loaderFirst,
                loaderFirst * 1000 / kPhotos);
    std::printf("PictureLoader, from kept copies: %6.3f s  (%.2f ms a photo)\n", loaderKept,
                loaderKept * 1000 / kPhotos);
    std::printf("ratio first pass / plain:        %.2f (aim: at most 1.3)\n", loaderFirst / plainBest);
    std::printf("ratio kept copies / plain:       %.2f\n", loaderKept / plainBest);

    // One picture asked for again and again: the fitted cache answers.
    constexpr int kHits = 200000;
    const std::string& hot = paths.back();
    tavik::ArtCache::fitted(hot, kBox);
    const auto hitStart = BenchClock::now();
    std::size_t found = 0;
    for (int i = 0; i < kHits; ++i) found += tavik::ArtCache::fitted(hot, kBox).has_value();
    const double hit = seconds(hitStart);
    std::printf("cache hit (ArtCache::fitted):    %.0f ns (%zu of %d found)\n", hit * 1e9 / kHits, found, kHits);
    return 0;
}
