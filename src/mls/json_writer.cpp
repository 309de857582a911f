#include "mls/json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

namespace tavik::mls {
namespace {

// "0".."255", so byte arrays need no number formatting.
const std::array<std::string, 256>& byteTexts() {
    static const std::array<std::string, 256> texts = [] {
        std::array<std::string, 256> t;
        for (int i = 0; i < 256; ++i) t[i] = std::to_string(i);
        return t;
    }();
    return texts;
}

}  // namespace

JsonWriter::JsonWriter() { out_.reserve(128); }

void JsonWriter::raw(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }

void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!filled_.empty()) {
        if (filled_.back()) out_.push_back(',');
        filled_.back() = true;
    }
}

void JsonWriter::beginObject() {
    separate();
    out_.push_back('{');
    filled_.push_back(false);
}

void JsonWriter::endObject() {
    filled_.pop_back();
    out_.push_back('}');
}

void JsonWriter::beginArray() {
    separate();
    out_.push_back('[');
    filled_.push_back(false);
}

void JsonWriter::endArray() {
    filled_.pop_back();
    out_.push_back(']');
}

void JsonWriter::key(std::string_view name) {
    string(name);
    out_.push_back(':');
    afterKey_ = true;
}

void JsonWriter::string(std::string_view text) {
    string(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void JsonWriter::string(ByteView text) {
    static constexpr char kHex[] = "0123456789abcdef";
    separate();
    out_.push_back('"');
    for (std::uint8_t c : text) {
        switch (c) {
            case '"':
                raw("\\\"");
                break;
            case '\\':
                raw("\\\\");
                break;
            case '\b':
                raw("\\b");
                break;
            case '\f':
                raw("\\f");
                break;
            case '\n':
                raw("\\n");
                break;
            case '\r':
                raw("\\r");
                break;
            case '\t':
                raw("\\t");
                break;
            default:
                if (c < 0x20) {
                    const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                    raw(std::string_view(escape, sizeof escape));
                } else {
                    out_.push_back(c);
                }
        }
    }
    out_.push_back('"');
}

void JsonWriter::number(std::uint64_t value) {
    separate();
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    raw(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void JsonWriter::boolean(bool value) {
    separate();
    raw(value ? "true" : "false");
}

void JsonWriter::byteArray(ByteView bytes) {
    separate();
    const auto& texts = byteTexts();
    // Grow geometrically: a state holds many records, and reserving exactly
    // for each one would copy the whole buffer every time.
    std::size_t needed = out_.size() + bytes.size() * 4 + 2;
    if (needed > out_.capacity()) out_.reserve(std::max(needed, out_.capacity() * 2));
    out_.push_back('[');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out_.push_back(',');
        raw(texts[bytes[i]]);
    }
    out_.push_back(']');
}

}  // namespace tavik::mls
