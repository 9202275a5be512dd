#pragma once

#include <cstddef>

// Counts what the calling thread allocates and locks while a scope is armed. A binary gets the
// counting by replacing its global allocation functions: include AllocationCounterImpl.h in
// exactly one of its source files.
//
// What is counted:
// - every global operator new / new[] (all forms), in every build;
// - malloc, calloc, realloc and the aligned forms (juce::HeapBlock, and so every AudioBuffer,
//   allocates through these), and pthread_mutex_lock / trylock (every juce::CriticalSection,
//   std::mutex and juce::Timer start or stop takes one), except in sanitizer builds: the
//   sanitizers own those functions there.
//
// Only the arming thread counts, so a timer or message thread allocating at the same time never
// shows up in an audio-thread measurement.
namespace k746alloc
{
struct Tally
{
    std::size_t allocations = 0;   // operator new and malloc-family calls that returned memory
    std::size_t bytes = 0;         // bytes requested by those calls
    std::size_t deallocations = 0; // operator delete and free of non-null pointers
    std::size_t locks = 0;         // mutex lock and trylock calls
    long long heldBytes = 0;       // usable bytes allocated minus usable bytes freed: what the
                                   // scope left allocated (blocks are a little larger than asked)
};

// True when malloc-family calls and mutex locks are counted in this build (see above).
bool countsMallocAndLocks() noexcept;

// Counts the calling thread's allocations and locks from construction until destruction.
// Scopes nest; an inner scope's counts also show in the outer one.
class ScopedTally
{
public:
    ScopedTally() noexcept;
    ~ScopedTally();

    ScopedTally (const ScopedTally&) = delete;
    ScopedTally& operator= (const ScopedTally&) = delete;

    // What the calling thread has done since this scope began.
    Tally get() const noexcept;

private:
    Tally start;
    bool wasArmed;
};
} // namespace k746alloc
