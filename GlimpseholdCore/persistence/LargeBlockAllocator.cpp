#include "persistence/LargeBlockAllocator.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace glimpsehold::LargeBlocks {

namespace {

constexpr std::size_t hugePage = threshold;

std::size_t roundedUp(std::size_t size)
{
    return (size + hugePage - 1) / hugePage * hugePage;
}

} // namespace

void *allocate(std::size_t size)
{
    const std::size_t length = roundedUp(size);
    // Map one huge page more, then cut it to a block that starts on a
    // huge-page boundary, which the kernel needs to use huge pages.
    void *mapped = ::mmap(nullptr, length + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + hugePage - 1) / hugePage * hugePage;
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::uintptr_t tail = start + length + hugePage - (aligned + length); tail > 0)
        ::munmap(reinterpret_cast<void *>(aligned + length), tail);
    // Only advice: without huge pages the block still works.
    ::madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

void release(void *block, std::size_t size) noexcept
{
    ::munmap(block, roundedUp(size));
}

} // namespace glimpsehold::LargeBlocks
