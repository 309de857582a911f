#include "ui/messaging/avatar.h"

#include "core/messaging/picture_arrivals.h"
#include "core/messaging/picture_sync.h"
#include "core/team/actor.h"
#include "core/util/locked.h"
#include "ui/design/art_cache.h"
#include "ui/design/design_environment.h"
#include "ui/design/initials.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/window_clock_driver.h"
#include "ui/messaging/window_ring.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QThreadPool>

#include <unicode/uchar.h>

#include <array>
#include <cmath>
#include <map>
#include <set>

namespace tavik {

namespace {

// Lists paint thousands of avatars in a handful of sizes: one font each.
const QFont& avatarInitialsFont(double points) {
    static QHash<int, QFont> fonts;
    const int key = int(std::lround(points * 100));
    auto hit = fonts.find(key);
    if (hit == fonts.end()) hit = fonts.insert(key, OS::tavikText(points, QFont::DemiBold));
    return *hit;
}

constexpr std::array<int, 5> kAvatarSteps = {0, 1, 2, 5, 6};
constexpr double kAvatarRim = 0.5;
constexpr double kAvatarRingGap = 0.5;
// Missing files remembered by prefetch before the list starts over.
constexpr std::size_t kAvatarMissingKept = 4096;

Locked<Avatar::Decoder>& avatarDecoder() {
    static Locked<Avatar::Decoder> decoder;
    return decoder;
}

Avatar::Want& avatarWant() {
    static Avatar::Want want;
    return want;
}

void askForAvatarFile(const std::string& path) {
    if (const auto& want = avatarWant()) {
        want(path);
    } else {
        PictureSync::want(path);
    }
}

std::optional<QImage> decodeAvatarFromCache(const std::string& path) {
    auto picture = ArtCache::avatar(path, Avatar::kMaxPixels);
    if (!picture || picture->bitmap.isNull()) return std::nullopt;
    return picture->bitmap;
}

// Decodes `path` on the shared thread pool and hands the result to `landed`
// on the main thread, unless the application is gone by then.
void decodeAvatarOffMain(const std::string& path, std::function<void(std::optional<QImage>)> landed) {
    Avatar::Decoder decoder = avatarDecoder().get();
    if (!decoder) decoder = decodeAvatarFromCache;
    QThreadPool::globalInstance()->start([path, decoder = std::move(decoder), landed = std::move(landed)]() mutable {
        auto image = decoder(path);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app, [landed = std::move(landed), image = std::move(image)]() mutable { landed(std::move(image)); },
            Qt::QueuedConnection);
    });
}

// What prefetch remembers between calls; main thread only.
struct AvatarPrefetchState {
    std::set<std::string> inflight;
    std::map<std::string, std::int64_t> missingAtTick;  // path -> arrivals tick when it was missing
    Observed<std::int64_t> decodes{0};
};

AvatarPrefetchState& avatarPrefetch() {
    static AvatarPrefetchState state;
    return state;
}

// The character (grapheme cluster) is a number when its first code point
// has a numeric type: digits of every script, fractions, numerals.
bool numericCharacter(const QString& character) {
    if (character.isEmpty()) return false;
    const char32_t first = character.at(0).isHighSurrogate() && character.size() > 1
                               ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                               : character.at(0).unicode();
    return u_getIntPropertyValue(static_cast<UChar32>(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

Avatar::Avatar(QString seed, std::optional<MessagingWindow> window, std::string path, double size, QWidget* parent)
    : QWidget(parent), seed_(std::move(seed)), path_(std::move(path)), size_(size) {
    WindowClockDriver::start();
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindow(window);
    fitSize();
    arrivals_ = PictureArrivals::shared().tick().observe([this](const std::int64_t&) {
        // New media files: every avatar on screen looks again.
        if (isVisible()) startLoad();
    });
}

Avatar::~Avatar() = default;

void Avatar::setSeed(const QString& seed) {
    if (seed == seed_) return;
    seed_ = seed;
    update();
}

void Avatar::setPath(const std::string& path) {
    if (path == path_) return;
    path_ = path;
    if (isVisible()) {
        startLoad();
    } else {
        cancelLoad();
    }
    update();
}

void Avatar::setWindow(std::optional<MessagingWindow> window) {
    if (window == window_ && (ring_ != nullptr) == window.has_value()) return;
    window_ = window;
    if (window_) {
        if (ring_) {
            ring_->setWindow(*window_);
        } else {
            ring_ = new WindowRing(*window_, size_, std::nullopt, kAvatarRingGap, this);
            ring_->show();
        }
    } else if (ring_) {
        delete ring_;
        ring_ = nullptr;
    }
    fitSize();
}

std::optional<QImage> Avatar::picture() const {
    if (auto hit = ArtCache::cachedAvatar(path_); hit && !hit->bitmap.isNull()) return hit->bitmap;
    if (decoded_ && decodedPath_ == path_) return decoded_;
    return std::nullopt;
}

Avatar::Face Avatar::face() const {
    if (picture()) return Face::picture;
    return unnamed(seed_) ? Face::symbol : Face::initials;
}

QSize Avatar::sizeHint() const {
    const double side = window_ ? WindowRing::extent(size_, std::nullopt, kAvatarRingGap, lightAt(this)) : size_;
    const int s = static_cast<int>(std::ceil(side));
    return {s, s};
}

int Avatar::colourStep(const QString& seed) { return kAvatarSteps[OS::stableHash(seed) % kAvatarSteps.size()]; }

bool Avatar::unnamed(const QString& seed) {
    if (seed.isEmpty()) return false;
    // Names start with a letter: an ASCII character that is not a digit
    // settles it without walking the characters.
    const char16_t first = seed.front().unicode();
    if (first < 0x80 && (first < u'0' || first > u'9')) return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, seed);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        if (!numericCharacter(seed.mid(start, end - start))) return false;
        start = end;
    }
    return true;
}

bool Avatar::lightAt(const QWidget* w) { return DesignEnvironment::appearance(w) == Appearance::aqua; }

void Avatar::paint(QPainter& p, const QRectF& box, const QString& seed, const QImage* picture, bool light) {
    const double size = std::min(box.width(), box.height());
    const QRectF disc(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    const int step = colourStep(seed);
    const QRectF rimPath = disc.adjusted(kAvatarRim / 2, kAvatarRim / 2, -kAvatarRim / 2, -kAvatarRim / 2);
    const QPen rim(OS::tint(step, 0.55), kAvatarRim);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    p.setBrush(OS::tint(step, light ? 0.2 : 0.3));
    p.drawEllipse(disc);
    p.setBrush(Qt::NoBrush);
    p.setPen(rim);
    p.drawEllipse(rimPath);
    const QColor ink = light ? QColor(14, 15, 17) : OS::text().dark;
    if (picture && !picture->isNull()) {
        // Fill the disc: the picture's centred square, the overflow cut.
        const double side = std::min(picture->width(), picture->height());
        const QRectF source((picture->width() - side) / 2, (picture->height() - side) / 2, side, side);
        QPainterPath clip;
        clip.addEllipse(disc);
        p.save();
        p.setClipPath(clip, Qt::IntersectClip);
        p.drawImage(disc, *picture, source);
        p.restore();
        p.setPen(rim);
        p.drawEllipse(rimPath);
    } else if (!unnamed(seed)) {
        p.setPen(ink);
        p.setFont(avatarInitialsFont(0.36 * size));
        p.drawText(disc, Qt::AlignCenter, Initials::handle(seed));
    } else {
        SymbolView::paint(p, QStringLiteral("person.fill"), 0.42 * size, ink, disc);
    }
    p.restore();
}

std::optional<QImage> Avatar::cached(const std::string& path) {
    auto hit = ArtCache::cachedAvatar(path);
    if (!hit || hit->bitmap.isNull()) return std::nullopt;
    return hit->bitmap;
}

void Avatar::prefetch(const std::string& path) {
    if (path.empty() || cached(path)) return;
    auto& state = avatarPrefetch();
    const std::int64_t tick = PictureArrivals::shared().tick().get();
    if (auto missing = state.missingAtTick.find(path); missing != state.missingAtTick.end()) {
        // Asked for already; nothing new can be decoded before media arrive.
        if (missing->second == tick) return;
        state.missingAtTick.erase(missing);
    }
    if (!state.inflight.insert(path).second) return;
    decodeAvatarOffMain(path, [path, identity = Actor::accessIdentity()](std::optional<QImage> image) {
        auto& landedState = avatarPrefetch();
        landedState.inflight.erase(path);
        if (Actor::accessIdentity() != identity) return;
        if (image) {
            landedState.decodes.set(landedState.decodes.get() + 1);
            return;
        }
        if (landedState.missingAtTick.size() >= kAvatarMissingKept) landedState.missingAtTick.clear();
        landedState.missingAtTick[path] = PictureArrivals::shared().tick().get();
        askForAvatarFile(path);
    });
}

const Observed<std::int64_t>& Avatar::decodes() { return avatarPrefetch().decodes; }

void Avatar::useDecoderForTesting(Decoder decoder) { avatarDecoder().set(std::move(decoder)); }

void Avatar::useWantForTesting(Want want) { avatarWant() = std::move(want); }

void Avatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF whole(rect());
    const QRectF box(whole.center().x() - size_ / 2, whole.center().y() - size_ / 2, size_, size_);
    const auto shown = picture();
    paint(p, box, seed_, shown ? &*shown : nullptr, lightAt(this));
}

void Avatar::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    startLoad();
}

void Avatar::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    cancelLoad();
}

bool Avatar::event(QEvent* e) {
    // The ring's default width follows the look, and with it the room it takes.
    const auto type = e->type();
    if (type == DesignEnvironment::changedEvent() || type == QEvent::ParentChange || type == QEvent::Polish) {
        if (ring_ && type != DesignEnvironment::changedEvent()) {
            // The ring learns of a new place only through its parent.
            QEvent moved(DesignEnvironment::changedEvent());
            QCoreApplication::sendEvent(ring_, &moved);
        }
        fitSize();
    }
    return QWidget::event(e);
}

void Avatar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeRing();
}

void Avatar::startLoad() {
    const std::uint64_t run = ++loadRun_;
    if (path_.empty()) {
        decoded_.reset();
        decodedPath_.clear();
        update();
        return;
    }
    decodeAvatarOffMain(path_, [this, watch = guard_.watch(), run, identity = Actor::accessIdentity(),
                                path = path_](std::optional<QImage> image) {
        if (watch.expired()) return;
        landed(run, identity, path, std::move(image));
    });
}

void Avatar::landed(std::uint64_t run, const std::string& identity, const std::string& path,
                    std::optional<QImage> image) {
    // Another path, a new arrival, off screen meanwhile: a later run (or
    // none) owns the face now.
    if (run != loadRun_) return;
    // Another account signed in meanwhile: its avatars are not this one's.
    if (Actor::accessIdentity() != identity) return;
    const bool missing = !image;
    decoded_ = std::move(image);
    decodedPath_ = path;
    update();
    if (missing) askForAvatarFile(path);
}

void Avatar::fitSize() {
    const QSize s = sizeHint();
    if (s != size()) setFixedSize(s);
    placeRing();
    updateGeometry();
}

void Avatar::placeRing() {
    if (!ring_) return;
    const double extent = WindowRing::extent(size_, std::nullopt, kAvatarRingGap, lightAt(this));
    const int side = static_cast<int>(std::ceil(extent));
    ring_->move((width() - side) / 2, (height() - side) / 2);
}

}  // namespace tavik
