#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace stk
{
class DSPClient;
}

// Per-instance DSP state: sample rate, warning switches, the objects that follow rate changes
// and the pseudo-random source of the noise generators. Two plug-in instances in one host each
// own one, so they never see each other's settings. It must outlive every object that holds it.
class DSPContext
{
public:
    DSPContext() = default;
    DSPContext (const DSPContext&) = delete;
    DSPContext& operator= (const DSPContext&) = delete;

    // Stores a positive rate that differs from the current one and tells every registered
    // object, in order of registration, with (new rate, old rate).
    void setSampleRate (double rate);
    double sampleRate() const noexcept { return srate_.load (std::memory_order_relaxed); }

    // Sample rate divided by the divisor, the divisor taken in single precision first.
    double workingRate() const noexcept;
    std::uint32_t getRateDivisor() const noexcept { return rateDivisor.load (std::memory_order_relaxed); }
    void resetRateDivisor() noexcept { rateDivisor.store (1, std::memory_order_relaxed); }

    void ignoreSampleRateChange (bool ignore = true) noexcept { ignoreSampleRateChange_ = ignore; }
    bool isSampleRateChangeIgnored() const noexcept { return ignoreSampleRateChange_; }
    void showWarnings (bool status) noexcept { showWarnings_ = status; }
    void printErrors (bool status) noexcept { printErrors_ = status; }

    void addClient (stk::DSPClient* client);
    void removeClient (stk::DSPClient* client);

    // Types 0 and 1 print when warnings are on; type 2 is ignored; type 3 and above print when
    // errors are on and then always throw stk::StkError.
    void handleError (const char* message, int type);

    // Uniform whole numbers 0 ... 32767 from a linear congruential generator owned by this
    // context, so instances never share or lock a generator state.
    int nextRandom() noexcept { return nextRandom (randomState_); }

    // The same sequence, stepped outside the context: a loop that draws for several channels at
    // once takes the state, draws each channel's numbers in the order the channels would have
    // drawn them one after another, and hands back where the sequence ends.
    static int nextRandom (std::uint32_t& state) noexcept
    {
        state = state * 1103515245u + 12345u;
        return static_cast<int> ((state / 65536u) % 32768u);
    }
    std::uint32_t getRandomState() const noexcept { return randomState_; }
    void setRandomState (std::uint32_t state) noexcept { randomState_ = state; }

    // Called by each noise source's construction: seeds from the clock (seconds) unless a fixed
    // seed was set.
    void reseedRandomFromClock() noexcept;

    // Seeds the generator and stops later noise constructions from reseeding it, so that
    // noise sequences become reproducible.
    void fixRandomSeed (std::uint32_t seed) noexcept
    {
        randomState_ = seed;
        randomSeedFixed_ = true;
    }

private:
    bool ignoreSampleRateChange_ = false;
    std::atomic<double> srate_ { 44100.0 };
    std::atomic<std::uint32_t> rateDivisor { 1 };
    bool showWarnings_ = true;
    bool printErrors_ = true;
    std::vector<stk::DSPClient*> clients_;

    std::uint32_t randomState_ = 1;
    bool randomSeedFixed_ = false;
};
