#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::mls {

// Overwrites memory in a way the optimiser may not drop.
void wipeMemory(void* data, std::size_t size) noexcept;

// Every MLS buffer may hold key material at some point of its life, so all of
// them are wiped when their storage is released (including on reallocation).
template <class T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() noexcept = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        wipeMemory(p, n * sizeof(T));
        std::allocator<T>{}.deallocate(p, n);
    }
    template <class U>
    bool operator==(const WipingAllocator<U>&) const noexcept {
        return true;
    }
};

using Bytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;
using ByteView = std::span<const std::uint8_t>;

Bytes toBytes(std::string_view text);
Bytes toBytes(ByteView view);
std::string toString(ByteView bytes);

// Comparison whose running time does not depend on where the inputs differ.
bool constantTimeEqual(ByteView a, ByteView b) noexcept;

// Zeroes the content and releases it.
void wipe(Bytes& bytes) noexcept;

Bytes concat(ByteView a, ByteView b);

}  // namespace tavik::mls
