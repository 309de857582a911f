#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "mls/bytes.h"

namespace tavik::mls {

// Compact JSON text into a buffer that is wiped whenever it grows or is
// released. Commas are placed by the writer; keys are written in the order
// the caller gives them.
class JsonWriter {
public:
    JsonWriter();

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);
    // Standard escaping: quotation mark, backslash and control characters;
    // every other byte is copied, so UTF-8 passes unchanged.
    void string(std::string_view text);
    void string(ByteView text);
    void number(std::uint64_t value);
    void boolean(bool value);
    // An array of integers, one per byte.
    void byteArray(ByteView bytes);

    Bytes& buffer() { return out_; }

private:
    void separate();
    void raw(std::string_view text);

    Bytes out_;
    // One entry per open container: whether it already holds a value.
    std::vector<bool> filled_;
    bool afterKey_ = false;
};

}  // namespace tavik::mls
