// The block gate alone, raced: an audio thread entering and a host thread closing, started
// together round after round, so that a gate whose two sides can both pass shows it.
#include "vst2_bridge/block_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace
{

using Tarnwick::Vst2::BlockGate;

constexpr uint32_t kRounds = 1000000;
constexpr int kBlockChecks = 256;       // how long an admitted block looks for a returned close()
constexpr size_t kLine = 64;            // bytes
constexpr uint32_t kStaggerSteps = 256; // a few hundred nanoseconds at most
constexpr int kSpinsBeforeYield = 10000;

// Waits for a condition, giving the core away once busy-waiting is not paying off.
template <typename Condition>
void spinUntil(Condition done)
{
    for (int spins = 0; !done();)
        if (spins < kSpinsBeforeYield)
            ++spins;
        else
            std::this_thread::yield();
}

// Busy steps before a thread acts, a different pair each round: whichever thread sees the round
// first on this machine, some rounds have both act within the same few nanoseconds.
void stagger(uint32_t steps)
{
    for (volatile uint32_t i = 0; i < steps; i = i + 1)
    {
    }
}

// What one run of the race saw.
struct RaceCounts
{
    uint64_t admitted = 0;
    uint64_t turnedAway = 0;
    uint64_t admittedAfterClose = 0; // blocks that saw close() returned while they ran
};

// The coordinator (the calling thread) opens the gate and bumps the round; the audio thread
// enters, and once admitted watches for the host thread's "close() returned" for a while.
RaceCounts race(uint32_t rounds)
{
    // The round shares the gate's cache line: both threads, waiting for it, start the round with
    // the gate in their caches, where the entering load can read the stale "open" at once.
    struct alignas(kLine)
    {
        BlockGate gate;
        std::atomic<uint32_t> round{0};
    } start;
    BlockGate& gate = start.gate;
    std::atomic<uint32_t>& round = start.round;
    // The other flags one cache line each, so that no thread's waiting slows another's stores.
    alignas(kLine) std::atomic<uint32_t> audioDone{0};
    alignas(kLine) std::atomic<uint32_t> hostDone{0};
    alignas(kLine) std::atomic<bool> closeReturned{false};
    RaceCounts counts;

    std::thread audio(
        [&]
        {
            for (uint32_t r = 1; r <= rounds; ++r)
            {
                spinUntil([&] { return round.load(std::memory_order_acquire) == r; });
                stagger(r % kStaggerSteps);
                if (gate.enter())
                {
                    ++counts.admitted;
                    for (int i = 0; i < kBlockChecks; ++i)
                        if (closeReturned.load(std::memory_order_acquire))
                        {
                            ++counts.admittedAfterClose;
                            break;
                        }
                    gate.leave();
                }
                else
                    ++counts.turnedAway;
                audioDone.store(r, std::memory_order_release);
            }
        });
    std::thread host(
        [&]
        {
            for (uint32_t r = 1; r <= rounds; ++r)
            {
                spinUntil([&] { return round.load(std::memory_order_acquire) == r; });
                stagger(r / kStaggerSteps % kStaggerSteps);
                gate.close();
                closeReturned.store(true, std::memory_order_release);
                hostDone.store(r, std::memory_order_release);
            }
        });

    for (uint32_t r = 1; r <= rounds; ++r)
    {
        gate.reopen();
        closeReturned.store(false, std::memory_order_relaxed);
        round.store(r, std::memory_order_release);
        spinUntil(
            [&]
            {
                return audioDone.load(std::memory_order_acquire) == r &&
                       hostDone.load(std::memory_order_acquire) == r;
            });
    }
    audio.join();
    host.join();
    return counts;
}

// Once close() has returned, no block is in flight and none starts: over a million rounds where
// both threads start at once, no admitted block ever sees close() returned.
TEST(BlockGate, NoBlockRunsOnceCloseHasReturned)
{
    const RaceCounts counts = race(kRounds);

    RecordProperty("admitted", static_cast<int>(counts.admitted));
    RecordProperty("turned_away", static_cast<int>(counts.turnedAway));
    EXPECT_EQ(counts.admitted + counts.turnedAway, kRounds);
    EXPECT_EQ(counts.admittedAfterClose, 0u) << "of " << counts.admitted << " blocks admitted";
}

} // namespace
