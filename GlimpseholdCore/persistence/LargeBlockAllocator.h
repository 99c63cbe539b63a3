#pragma once

#include <cstddef>
#include <memory>

namespace glimpsehold {

namespace LargeBlocks {
/// Blocks at least this large are mapped from the kernel on their own, in
/// huge pages where it offers them.
inline constexpr std::size_t threshold = std::size_t(2) << 20;
/// A zero-filled block of `size` bytes; throws std::bad_alloc.
[[nodiscard]] void *allocate(std::size_t size);
void release(void *block, std::size_t size) noexcept;
} // namespace LargeBlocks

/// An allocator for the few large, short-lived buffers of reading a library
/// document. Each fresh 4 KiB page costs a page fault, and a large document
/// touches thousands of them; in huge pages the same memory takes a handful.
/// Smaller blocks come from the ordinary heap.
template <typename T>
struct LargeBlockAllocator {
    using value_type = T;

    LargeBlockAllocator() = default;
    template <typename U>
    LargeBlockAllocator(const LargeBlockAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t count)
    {
        if (count * sizeof(T) >= LargeBlocks::threshold)
            return static_cast<T *>(LargeBlocks::allocate(count * sizeof(T)));
        return std::allocator<T>().allocate(count);
    }

    void deallocate(T *pointer, std::size_t count) noexcept
    {
        if (count * sizeof(T) >= LargeBlocks::threshold)
            LargeBlocks::release(pointer, count * sizeof(T));
        else
            std::allocator<T>().deallocate(pointer, count);
    }

    template <typename U>
    bool operator==(const LargeBlockAllocator<U> &) const noexcept
    {
        return true;
    }
};

} // namespace glimpsehold
