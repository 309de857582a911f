#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "mls/bytes.h"
#include "mls/mls_error.h"

// The TLS presentation language as RFC 9420 uses it: big-endian integers,
// variable-size vectors with a minimal 1/2/4-byte length header (up to 2^30),
// and optional<T> with a 0/1 presence byte.
namespace tavik::mls {

constexpr std::uint64_t kMaxVectorLength = (std::uint64_t(1) << 30) - 1;

class TlsWriter {
public:
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void u64(std::uint64_t v);
    void varint(std::uint64_t v);
    void raw(ByteView bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    // opaque data<V>
    void opaque(ByteView bytes);

    // A vector<V> whose elements the callback writes into the writer it gets.
    template <class F>
    void vector(F&& body) {
        TlsWriter inner;
        body(inner);
        opaque(inner.out_);
    }

    template <class T, class F>
    void list(const std::vector<T>& items, F&& each) {
        vector([&](TlsWriter& w) {
            for (const auto& item : items) each(w, item);
        });
    }

    template <class T>
    void optional(const std::optional<T>& value) {
        u8(value ? 1 : 0);
        if (value) value->encode(*this);
    }

    const Bytes& bytes() const& { return out_; }
    Bytes bytes() && { return std::move(out_); }

private:
    Bytes out_;
};

class TlsReader {
public:
    explicit TlsReader(ByteView data) : data_(data) {}

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    // Rejects non-minimal encodings and the reserved 0b11 prefix.
    std::uint64_t varint();
    Bytes raw(std::size_t size);
    Bytes opaque();
    // A reader over the body of a vector<V>; the outer reader moves past it.
    TlsReader vector();

    template <class T, class F>
    std::vector<T> list(F&& each) {
        TlsReader inner = vector();
        std::vector<T> items;
        while (!inner.empty()) items.push_back(each(inner));
        return items;
    }

    template <class T>
    std::optional<T> optional() {
        std::uint8_t present = u8();
        if (present == 0) return std::nullopt;
        if (present != 1) throw MlsError(MlsFault::Malformed, "optional presence byte is neither 0 nor 1");
        return T::decode(*this);
    }

    bool empty() const { return pos_ == data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    std::size_t position() const { return pos_; }
    ByteView rest() const { return data_.subspan(pos_); }
    // The whole input must have been read.
    void finish() const;

private:
    void need(std::size_t n) const;
    ByteView data_;
    std::size_t pos_ = 0;
};

// Encodes one value through its encode(TlsWriter&) member.
template <class T>
Bytes tlsEncode(const T& value) {
    TlsWriter w;
    value.encode(w);
    return std::move(w).bytes();
}

// Decodes exactly one value through T::decode(TlsReader&); bytes left over
// make the input malformed.
template <class T>
T tlsDecode(ByteView data) {
    TlsReader r(data);
    T value = T::decode(r);
    r.finish();
    return value;
}

}  // namespace tavik::mls
