// Keeps the audio thread's blocks apart from what suspend, resume and set-up change: a host
// thread closes the gate and waits for the block in flight, if any, to leave; the audio thread
// never waits, and a block that finds the gate closed answers silence.
#pragma once

#include <atomic>
#include <thread>

namespace Tarnwick
{
namespace Vst2
{

class BlockGate
{
public:
    //---The audio thread
    // True when the block may run; it then calls leave() once done with the effect.
    bool enter()
    {
        // Marked in the block before the gate is read, both sequentially consistent: a host
        // thread that closes the gate either sees the block or is seen by it.
        inBlock.store(true, std::memory_order_seq_cst);
        if (open.load(std::memory_order_seq_cst))
            return true;
        leave();
        return false;
    }
    // Publishes what the block did to the host thread that waits.
    void leave() { inBlock.store(false, std::memory_order_release); }

    //---Host threads (one at a time)
    // Returns once no block is running, nor can start, until open() is called.
    void close()
    {
        open.store(false, std::memory_order_seq_cst);
        while (inBlock.load(std::memory_order_seq_cst))
            std::this_thread::yield(); // the block in flight, at most one
    }
    void reopen() { open.store(true, std::memory_order_seq_cst); }

private:
    std::atomic<bool> inBlock{false};
    std::atomic<bool> open{false};
};

// Leaves the gate however the block ends.
class GatePass
{
public:
    explicit GatePass(BlockGate& gate) : gate(gate) {}
    ~GatePass() { gate.leave(); }
    GatePass(const GatePass&) = delete;
    GatePass& operator=(const GatePass&) = delete;

private:
    BlockGate& gate;
};

} // namespace Vst2
} // namespace Tarnwick
