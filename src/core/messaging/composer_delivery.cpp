#include "core/messaging/composer_delivery.h"

#include "core/messaging/outbound.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"

namespace tavik {
namespace {

LinkUpload::Result deliveryHost(const ComposerDelivery::Upload& upload, const std::filesystem::path& file) {
    if (upload) return upload(file);
    return LinkUpload::send(file, false);
}

// The composer's deliveries: no buttons, no comment, and the person asked for it.
Outbound::Delivery deliveryOfComposer(const std::string& rowId, const std::string& personId) {
    Outbound::Delivery d;
    d.rowId = rowId;
    d.personId = personId;
    d.userInitiated = true;
    return d;
}

}  // namespace

bool ComposerDelivery::text(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& personId,
                            const std::string& text) {
    auto d = deliveryOfComposer(rowId, personId);
    d.text = text;
    return Outbound::deliver(db, clock, d);
}

bool ComposerDelivery::photo(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& personId,
                             const std::filesystem::path& file, const Upload& upload) {
    const auto hosted = deliveryHost(upload, file);
    if (!hosted.ok()) {
        // Nothing goes to Instagram, and no event: the photo never left.
        Outbound::mark(db, clock, rowId, kUploadFailedState, hosted.note.empty() ? kPhotoUploadFailed : hosted.note);
        return false;
    }
    // Kept before the send, so a failed send still shows the hosted photo.
    Outbound::stampMediaLink(db, clock, rowId, hosted.url);
    auto d = deliveryOfComposer(rowId, personId);
    d.imageUrl = hosted.url;
    return Outbound::deliver(db, clock, d);
}

bool ComposerDelivery::voice(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& personId,
                             const std::filesystem::path& file, const Upload& upload) {
    const auto hosted = deliveryHost(upload, file);
    if (!hosted.ok()) {
        Outbound::markFailed(db, clock, rowId, hosted.note.empty() ? kVoiceUploadFailed : hosted.note);
        return false;
    }
    // The hosted address only carries the note to Instagram; the row keeps
    // its local recording.
    auto d = deliveryOfComposer(rowId, personId);
    d.audioUrl = hosted.url;
    return Outbound::deliver(db, clock, d);
}

bool ComposerDelivery::text(const std::string& rowId, const std::string& personId, const std::string& text) {
    return ComposerDelivery::text(TavikDB::shared(), Clock::system(), rowId, personId, text);
}

bool ComposerDelivery::photo(const std::string& rowId, const std::string& personId, const std::filesystem::path& file) {
    return photo(TavikDB::shared(), Clock::system(), rowId, personId, file);
}

bool ComposerDelivery::voice(const std::string& rowId, const std::string& personId, const std::filesystem::path& file) {
    return voice(TavikDB::shared(), Clock::system(), rowId, personId, file);
}

}  // namespace tavik
