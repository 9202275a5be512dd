/*
 * Replaces the binary's global operator new and delete and, outside sanitizer builds, the C malloc
 * family and pthread_mutex_lock and trylock, so that each call adds to a thread-local tally while
 * the calling thread has a ScopedTally alive. Every hook ends in noteAllocation, noteDeallocation
 * or noteLock, and each of these does nothing unless counts.armed is set. ScopedTally snapshots
 * the tally when it is built, and get subtracts that snapshot, so nested scopes each read their
 * own difference. Operator new allocates through the C library's internal entry points, so one
 * block is never counted twice, once by new and again by the replaced malloc.
 */
#pragma once

// The definitions behind AllocationCounter.h. Include this in exactly one source file of a
// binary: it replaces that binary's global allocation functions.

#include "AllocationCounter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <new>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // GCC marks sanitizer builds with these macros, and Clang reports them through __has_feature,
    // which is checked next. Both paths turn the replacement off, because the sanitizer runtime
    // defines malloc and the mutex functions itself.
    #define K746_COUNT_MALLOC_AND_LOCKS 0
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define K746_COUNT_MALLOC_AND_LOCKS 0
    #endif
#endif
#ifndef K746_COUNT_MALLOC_AND_LOCKS
    // Every other build replaces malloc and the mutex functions as well as operator new.
    #define K746_COUNT_MALLOC_AND_LOCKS 1
#endif

namespace k746alloc
{
namespace detail
{
// Plain data with constant initialisation, so reaching it from inside malloc never runs code.
struct ThreadCounts
{
    // Set only while a ScopedTally on this thread is alive. While it is false, each note function
    // returns without touching the tally.
    bool armed;
    // Also serves as a re-entrancy guard: trace clears it for the length of its own printing.
    bool tracing;
    Tally tally;
};
// Each thread gets its own copy, which is what keeps other threads' allocations out of a
// measurement. It is zero-initialised, so a new thread starts unarmed and untraced.
inline thread_local ThreadCounts counts {};

// With K746_TRACE_ALLOCATIONS set in the environment, every counted event prints the stack that
// caused it to stderr, to find where an unexpected count comes from.
inline void trace (const char* what) noexcept
{
    // Clearing tracing before the backtrace and fputs calls keeps anything they do from starting a
    // nested trace.
    if (! counts.tracing)
        return;
    counts.tracing = false; // what follows must not count or trace itself
    void* frames[32];
    const int depth = backtrace (frames, 32);
    fputs (what, stderr);
    fputs (":\n", stderr);
    // Descriptor 2 is stderr. backtrace_symbols_fd writes the symbols straight to the descriptor
    // instead of returning an allocated array.
    backtrace_symbols_fd (frames, depth, 2);
    counts.tracing = true;
}

// A null result, that is a failed allocation, is not counted. heldBytes takes the block's usable
// size rather than the size asked for, so it matches exactly what noteDeallocation later subtracts
// for the same pointer. For example, malloc(10) on a block whose usable size is 24 adds 10 to
// bytes and 24 to heldBytes, and freeing it takes the 24 back.
inline void noteAllocation (std::size_t bytes, void* p) noexcept
{
    if (counts.armed && p != nullptr)
    {
        ++counts.tally.allocations;
        counts.tally.bytes += bytes;
        counts.tally.heldBytes += (long long) malloc_usable_size (p);
        trace ("allocation");
    }
}

// Freeing or deleting a null pointer counts nothing.
inline void noteDeallocation (void* p) noexcept
{
    if (counts.armed && p != nullptr)
    {
        ++counts.tally.deallocations;
        counts.tally.heldBytes -= (long long) malloc_usable_size (p);
        trace ("deallocation");
    }
}

// Counted before the real call runs, so a trylock that fails still counts as one lock.
inline void noteLock() noexcept
{
    if (counts.armed)
    {
        ++counts.tally.locks;
        trace ("lock");
    }
}
} // namespace detail

// Reports the compile-time choice made at the top of this file.
bool countsMallocAndLocks() noexcept { return K746_COUNT_MALLOC_AND_LOCKS != 0; }

// Stores the current tally and the previous armed state before arming. This lets a nested scope
// hand control back to the outer one when it ends.
ScopedTally::ScopedTally() noexcept
    : start (detail::counts.tally), wasArmed (detail::counts.armed)
{
    // The lambda runs only once, on the first construction in the process, and every later scope
    // reuses its answer.
    static const bool tracingWanted = []
    {
        // Tracing depends only on whether the variable is present; any value, even an empty one,
        // turns it on.
        const bool wanted = std::getenv ("K746_TRACE_ALLOCATIONS") != nullptr;
        void* warmUp[1];
        if (wanted)
            backtrace (warmUp, 1); // loads the unwinder now rather than inside a counted call
        return wanted;
    }();
    // Tracing is set again on every construction, which re-enables it after an inner scope has
    // turned it off.
    detail::counts.tracing = tracingWanted;
    detail::counts.armed = true;
}

ScopedTally::~ScopedTally()
{
    // When an inner scope ends, armed stays true, so the outer scope keeps counting. Only the
    // outermost scope actually disarms, and only it turns tracing off.
    detail::counts.armed = wasArmed;
    if (! wasArmed)
        detail::counts.tracing = false;
}

Tally ScopedTally::get() const noexcept
{
    // Because the thread's tally keeps running across nested scopes, an outer scope's result
    // includes everything counted inside its inner scopes. heldBytes can come out negative when
    // the scope freed blocks that were allocated before it began.
    const auto& now = detail::counts.tally;
    return { now.allocations - start.allocations, now.bytes - start.bytes,
             now.deallocations - start.deallocations, now.locks - start.locks,
             now.heldBytes - start.heldBytes };
}
} // namespace k746alloc

//==================================================================================================
// The C allocator and the mutex. In a plain build this binary's malloc family forwards to the C
// library's own entry points, so everything still lives on one heap; sanitizer builds leave these
// functions to the sanitizer runtime and count operator new only.
#if K746_COUNT_MALLOC_AND_LOCKS
extern "C"
{
// The C library's own entry points. Calling these lets the replacements below reach the real
// allocator without calling themselves recursively.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) noexcept
{
    void* p = __libc_malloc (size);
    k746alloc::detail::noteAllocation (size, p);
    return p;
}

// Records count times size as the bytes requested; for example, calloc(4, 16) adds 64.
void* calloc (std::size_t count, std::size_t size) noexcept
{
    void* p = __libc_calloc (count, size);
    k746alloc::detail::noteAllocation (count * size, p);
    return p;
}

void* realloc (void* p, std::size_t size) noexcept
{
    // Counted as freeing the old block and allocating the new one, even when it stays in place.
    k746alloc::detail::noteDeallocation (p);
    void* q = __libc_realloc (p, size);
    // When the result is null and the size is nonzero, realloc failed and p is still held.
    // noteAllocation(0, p) adds p's usable size back and adds one to allocations, which cancels
    // the release counted above. A call like realloc(p, 0) that returns null is counted only as
    // the release.
    if (q == nullptr && size != 0)
        k746alloc::detail::noteAllocation (0, p); // failed: the old block is still held
    else
        k746alloc::detail::noteAllocation (size, q);
    return q;
}

void free (void* p) noexcept
{
    k746alloc::detail::noteDeallocation (p);
    __libc_free (p);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    void* p = __libc_memalign (alignment, size);
    k746alloc::detail::noteAllocation (size, p);
    return p;
}

// Forwards to the counting memalign, so the block is counted once.
void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    return memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    // POSIX requires the alignment to be a power of two that is at least the size of a pointer.
    // For example, 12 fails because 12 & 11 = 8, and it returns EINVAL without allocating. The
    // result pointer is written only on success.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}

namespace
{
using MutexFunction = int (*) (pthread_mutex_t*);

MutexFunction nextDefinition (const char* name) noexcept
{
    // RTLD_NEXT finds the next definition of the name after this binary in the search order, which
    // is the pthread library's real function.
    return reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, name));
}
} // namespace

int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    // The lookup happens once per function, on its first call.
    static const MutexFunction next = nextDefinition ("pthread_mutex_lock");
    k746alloc::detail::noteLock();
    return next (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    static const MutexFunction next = nextDefinition ("pthread_mutex_trylock");
    k746alloc::detail::noteLock();
    return next (mutex);
}
}
#endif

//==================================================================================================
// Global operator new and delete, all forms.
namespace k746alloc::detail
{
inline void* rawAllocate (std::size_t size, std::size_t alignment) noexcept
{
    // A zero-byte request becomes one byte, so operator new still returns a distinct non-null
    // pointer.
    size = size == 0 ? 1 : size;
#if K746_COUNT_MALLOC_AND_LOCKS
    // Straight to the C library, so the malloc above does not count the same block again.
    return alignment <= alignof (std::max_align_t) ? __libc_malloc (size) : __libc_memalign (alignment, size);
#else
    // In sanitizer builds, std::malloc is left to the sanitizer runtime and does not count, so the
    // noteAllocation in the callers is the only count.
    if (alignment <= alignof (std::max_align_t))
        return std::malloc (size);
    void* p = nullptr;
    return posix_memalign (&p, alignment, size) == 0 ? p : nullptr;
#endif
}

inline void rawFree (void* p) noexcept
{
#if K746_COUNT_MALLOC_AND_LOCKS
    __libc_free (p);
#else
    std::free (p);
#endif
}

inline void* allocateOrNull (std::size_t size, std::size_t alignment) noexcept
{
    // This is the standard new loop: after a failure it calls the installed new handler and tries
    // again. If there is no handler, or the handler throws, it returns null, as the nothrow forms
    // must.
    for (;;)
    {
        if (void* p = rawAllocate (size, alignment))
        {
            noteAllocation (size, p);
            return p;
        }
        auto handler = std::get_new_handler();
        if (handler == nullptr)
            return nullptr;
        try
        {
            handler();
        }
        catch (...)
        {
            return nullptr;
        }
    }
}

inline void* allocateOrThrow (std::size_t size, std::size_t alignment)
{
    // Same loop as allocateOrNull, but with no handler it throws std::bad_alloc, and any exception
    // from the handler passes through to the caller.
    for (;;)
    {
        if (void* p = rawAllocate (size, alignment))
        {
            noteAllocation (size, p);
            return p;
        }
        auto handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

inline void release (void* p) noexcept
{
    // Counts before freeing, while the block's usable size can still be read.
    noteDeallocation (p);
    rawFree (p);
}
} // namespace k746alloc::detail

// The plain forms pass this alignment, so rawAllocate sends them to plain malloc rather than
// memalign.
constexpr std::size_t k746DefaultAlignment = alignof (std::max_align_t);

// All throwing forms go through allocateOrThrow and all nothrow forms through allocateOrNull. The
// aligned forms pass their requested alignment on.
void* operator new (std::size_t n) { return k746alloc::detail::allocateOrThrow (n, k746DefaultAlignment); }
void* operator new[] (std::size_t n) { return k746alloc::detail::allocateOrThrow (n, k746DefaultAlignment); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return k746alloc::detail::allocateOrNull (n, k746DefaultAlignment); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return k746alloc::detail::allocateOrNull (n, k746DefaultAlignment); }
void* operator new (std::size_t n, std::align_val_t a) { return k746alloc::detail::allocateOrThrow (n, (std::size_t) a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return k746alloc::detail::allocateOrThrow (n, (std::size_t) a); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return k746alloc::detail::allocateOrNull (n, (std::size_t) a); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return k746alloc::detail::allocateOrNull (n, (std::size_t) a); }

// Every delete form, whether sized, aligned or nothrow, ends in release. Size and alignment are
// ignored because the C library frees a block by its pointer alone.
void operator delete (void* p) noexcept { k746alloc::detail::release (p); }
void operator delete[] (void* p) noexcept { k746alloc::detail::release (p); }
void operator delete (void* p, std::size_t) noexcept { k746alloc::detail::release (p); }
void operator delete[] (void* p, std::size_t) noexcept { k746alloc::detail::release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { k746alloc::detail::release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { k746alloc::detail::release (p); }
void operator delete (void* p, std::align_val_t) noexcept { k746alloc::detail::release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { k746alloc::detail::release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { k746alloc::detail::release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { k746alloc::detail::release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { k746alloc::detail::release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { k746alloc::detail::release (p); }
