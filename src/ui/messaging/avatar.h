#pragma once
// The one round picture of a person that every room shows: the person's
// picture when one decodes from its stored path, else a disc in the seed's
// colour with two initials, or a person symbol when the seed is only a
// number (a raw id, not a name). One seed keeps one colour on every screen
// and in every run. Given a reply window, the avatar is ringed by it.
//
// Loading runs while the avatar is on screen, once per path and arrival of
// media files: the picture is decoded off the main thread (at most 176
// pixels on its longer side, through the shared image cache) and applied
// only when the avatar still shows that path, is still on screen and the
// same account is signed in. A file that is not here is asked of the picture
// store; its arrival starts the load again.
//
// With a window the widget also holds the ring's room around the disc (a
// widget cannot draw past itself), and the disc sits in its centre.
#include "core/messaging/messaging_window.h"
#include "core/util/main_thread.h"
#include "core/util/observed.h"
#include "core/util/subscription.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QPainter;

namespace tavik {

class WindowRing;

class Avatar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPixels = 176;
    static constexpr double kDefaultSize = 36;

    enum class Face { picture, initials, symbol };

    explicit Avatar(QString seed, std::optional<MessagingWindow> window = std::nullopt, std::string path = {},
                    double size = kDefaultSize, QWidget* parent = nullptr);
    ~Avatar() override;

    void setSeed(const QString& seed);
    void setPath(const std::string& path);
    void setWindow(std::optional<MessagingWindow> window);

    const QString& seed() const { return seed_; }
    const std::string& path() const { return path_; }
    double diameter() const { return size_; }
    // The picture shown now: the cache's for this path, else the last decode
    // of this path.
    std::optional<QImage> picture() const;
    Face face() const;
    // The ring over the disc; nullptr without a window.
    WindowRing* ring() const { return ring_; }

    QSize sizeHint() const override;

    // [0,1,2,5,6][OS::stableHash(seed) % 5].
    static int colourStep(const QString& seed);
    // Non-empty and every character a number (Unicode numeric type).
    static bool unnamed(const QString& seed);
    // Disc, rim and face (picture, initials or person symbol) into the square `box`.
    static void paint(QPainter& p, const QRectF& box, const QString& seed, const QImage* picture, bool light);
    // The look of `w`'s place, as `paint` takes it.
    static bool lightAt(const QWidget* w);

    // For lists that paint many avatars without a widget each: the picture
    // if decoded (cache only, never decodes) ...
    static std::optional<QImage> cached(const std::string& path);
    // ... and a request to decode it off the main thread once (one at a time
    // per path; a missing file is asked of the picture store once until media
    // arrive). When a decode lands, `decodes` moves so lists repaint.
    // Dropped when the signed-in account changed meanwhile. Main thread.
    static void prefetch(const std::string& path);
    static const Observed<std::int64_t>& decodes();

    // Tests: what decodes a path off the main thread (nullptr: the image
    // cache), and what asks the picture store for a missing file (nullptr:
    // PictureSync::want).
    using Decoder = std::function<std::optional<QImage>(const std::string& path)>;
    using Want = std::function<void(const std::string& path)>;
    static void useDecoderForTesting(Decoder decoder);
    static void useWantForTesting(Want want);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void startLoad();
    void cancelLoad() { ++loadRun_; }
    void landed(std::uint64_t run, const std::string& identity, const std::string& path, std::optional<QImage> image);
    void fitSize();
    void placeRing();

    QString seed_;
    std::optional<MessagingWindow> window_;
    std::string path_;
    double size_;
    std::optional<QImage> decoded_;
    std::string decodedPath_;
    std::uint64_t loadRun_ = 0;
    WindowRing* ring_ = nullptr;
    Subscription arrivals_;
    PostGuard guard_;
};

}  // namespace tavik
