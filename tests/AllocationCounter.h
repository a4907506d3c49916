#pragma once

#include <cstdint>

/** Counts the heap allocations (malloc, realloc, operator new ...) the calling thread makes
    while a scope is alive. Other threads (the message thread delivering posted work, for
    example) are not counted. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    /** Allocations made on this thread since the scope began. */
    std::uint64_t getCount() const noexcept;

    /** False in builds where allocations cannot be seen (AddressSanitizer); counts are then 0. */
    static bool isAvailable() noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::uint64_t start;
    bool wasCounting;
};
