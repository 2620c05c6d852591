// The cabinet's audio-thread operations allocate nothing: processing, cabinet and rate changes,
// decay rates, gains, mixing and reset all run on memory made at construction.
// Its own executable: it replaces the global allocation functions.
#include "amp/cabinet_sim.h"

#include <gtest/gtest.h>

#include "common/allocation_counter.h"

namespace
{

TEST(CabinetSimRealtime, AudioThreadOperationsAllocateNothing)
{
    CCabinetSim cab(44100);
    AllocationCounter counter;
    cab.selectCabinet(2, 44100);
    cab.setDecayRates(0.0, 0.0, 0.0, 44100);
    cab.gain1 = cab.gain2 = cab.gain3 = 1.0;
    cab.mixTables();
    double sum = 0.0;
    for (int n = 0; n < 5000; ++n)
    {
        cab.process({n % 7 == 0 ? 1.0 : -0.25, n % 5 == 0 ? 0.5 : 0.0});
        sum += cab.getOutput().real();
        if (n == 1500)
            cab.selectCabinet(9, 96000);
        if (n == 2500)
            cab.setSampleRate(48000);
        if (n == 3000)
            cab.setGains(0.5, 0.0, 0.0);
        if (n == 3500)
        {
            cab.setDecayRate1(20.0, 48000);
            cab.setDecayRate2(20.0, 48000);
            cab.setDecayRate3(20.0, 48000);
        }
        if (n == 4000)
            cab.reset();
    }
    EXPECT_EQ(counter.count(), 0);
    EXPECT_NE(sum, 0.0);
}

} // namespace
