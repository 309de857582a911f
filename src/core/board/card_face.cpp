#include "core/board/card_face.h"

#include "core/platform/preferences.h"

#include <atomic>
#include <optional>
#include <string>

namespace tavik {
namespace {
// -1: follow the preference; 0 or 1: pinned by a test.
std::atomic<int> faceOverride{-1};
}  // namespace

bool modernCardFace() {
    const int pinned = faceOverride.load();
    if (pinned >= 0) return pinned == 1;
    static const bool modern =
        Preferences::standard().string("tavik.cardFace") != std::optional<std::string>("classic");
    return modern;
}

CardFaceForTests::CardFaceForTests(bool modern) : previous_(faceOverride.exchange(modern ? 1 : 0)) {}
CardFaceForTests::~CardFaceForTests() { faceOverride.store(previous_); }

}  // namespace tavik
