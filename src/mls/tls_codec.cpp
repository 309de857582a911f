#include "mls/tls_codec.h"

#include <string>

namespace tavik::mls {

void TlsWriter::u16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
    out_.push_back(static_cast<std::uint8_t>(v));
}

void TlsWriter::u32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void TlsWriter::u64(std::uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) out_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void TlsWriter::varint(std::uint64_t v) {
    if (v < 64) {
        u8(static_cast<std::uint8_t>(v));
    } else if (v < 16384) {
        u16(static_cast<std::uint16_t>(0x4000 | v));
    } else if (v <= kMaxVectorLength) {
        u32(static_cast<std::uint32_t>(0x80000000u | v));
    } else {
        throw MlsError(MlsFault::Invalid, "vector longer than 2^30 - 1 bytes");
    }
}

void TlsWriter::opaque(ByteView bytes) {
    varint(bytes.size());
    raw(bytes);
}

void TlsReader::need(std::size_t n) const {
    if (remaining() < n) {
        throw MlsError(MlsFault::Malformed,
                       "truncated: " + std::to_string(n) + " bytes needed, " + std::to_string(remaining()) + " left");
    }
}

std::uint8_t TlsReader::u8() {
    need(1);
    return data_[pos_++];
}

std::uint16_t TlsReader::u16() {
    need(2);
    std::uint16_t v = static_cast<std::uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return v;
}

std::uint32_t TlsReader::u32() {
    need(4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | data_[pos_ + i];
    pos_ += 4;
    return v;
}

std::uint64_t TlsReader::u64() {
    need(8);
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | data_[pos_ + i];
    pos_ += 8;
    return v;
}

std::uint64_t TlsReader::varint() {
    need(1);
    std::uint8_t first = data_[pos_];
    switch (first >> 6) {
        case 0:
            pos_ += 1;
            return first;
        case 1: {
            std::uint64_t v = u16() & 0x3fff;
            if (v < 64) throw MlsError(MlsFault::Malformed, "length not minimally encoded");
            return v;
        }
        case 2: {
            std::uint64_t v = u32() & 0x3fffffff;
            if (v < 16384) throw MlsError(MlsFault::Malformed, "length not minimally encoded");
            return v;
        }
        default:
            throw MlsError(MlsFault::Malformed, "length header with the reserved 0b11 prefix");
    }
}

Bytes TlsReader::raw(std::size_t size) {
    need(size);
    Bytes out(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
              data_.begin() + static_cast<std::ptrdiff_t>(pos_ + size));
    pos_ += size;
    return out;
}

Bytes TlsReader::opaque() {
    std::uint64_t size = varint();
    return raw(static_cast<std::size_t>(size));
}

TlsReader TlsReader::vector() {
    std::uint64_t size = varint();
    need(static_cast<std::size_t>(size));
    TlsReader inner(data_.subspan(pos_, static_cast<std::size_t>(size)));
    pos_ += static_cast<std::size_t>(size);
    return inner;
}

void TlsReader::finish() const {
    if (!empty()) throw MlsError(MlsFault::Malformed, std::to_string(remaining()) + " unexpected trailing bytes");
}

}  // namespace tavik::mls
