#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>

// The toolkit's containers allocate with malloc and realloc, not operator new, so the counter
// sits under both: this program provides the C allocation functions itself and forwards them
// to the C library's own entry points. operator new reaches them too. Under AddressSanitizer
// or ThreadSanitizer, which provide these functions themselves, nothing is counted.

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define MORVANE_NO_ALLOCATION_COUNT 1
 #endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || ! defined(__GLIBC__)
 #define MORVANE_NO_ALLOCATION_COUNT 1
#endif

namespace
{
thread_local bool counting = false;
thread_local std::uint64_t allocations = 0;

inline void count() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

#if ! MORVANE_NO_ALLOCATION_COUNT
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);

void* malloc (std::size_t size)
{
    count();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    count();
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    if (size != 0)
        count();

    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    count();

    if (auto* p = __libc_memalign (alignment, size))
    {
        *result = p;
        return 0;
    }

    return ENOMEM;
}
}
#endif

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : start (allocations), wasCounting (counting)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = wasCounting;
}

std::uint64_t ScopedAllocationCounter::getCount() const noexcept
{
    return allocations - start;
}

bool ScopedAllocationCounter::isAvailable() noexcept
{
   #if MORVANE_NO_ALLOCATION_COUNT
    return false;
   #else
    return true;
   #endif
}
