#include <complex>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "amp_engine_fixture.h"

using namespace amp_engine_test;

namespace
{

// The FFT convolutions spread rounding noise (about 1e-17 here) over each block, ahead of the
// signal that causes it; the impulse itself arrives many orders of magnitude above this level.
constexpr double kOnset = 1e-12;

// First frame at which an impulse run's output differs from a zero-input run's. Zero input is no
// silent output (the power-amp curve maps 0 to a small value), so the runs are compared.
template <class Engine>
int measuredLatency(const Controls& c, int frames)
{
    auto quiet = std::make_unique<Engine>(c.sampleRate);
    auto pulsed = std::make_unique<Engine>(c.sampleRate);
    setUpEngine(*quiet, c);
    setUpEngine(*pulsed, c);
    for (int n = 0; n < frames; ++n)
    {
        const float x = n == 0 ? 0.5f : 0.0f;
        runFrame(*quiet, c, 0.0f, 0.0f);
        runFrame(*pulsed, c, x, x);
        if (std::abs(pulsed->getOutput() - quiet->getOutput()) > kOnset)
            return n;
    }
    return -1;
}

struct LatencyCase
{
    bool eco;
    unsigned ampModel;
    unsigned cabSwitch;
    int latency;
};

class EngineLatency : public ::testing::TestWithParam<LatencyCase>
{
};

// Convolution stages delay by 127 samples each, the cabinet by 63: the full engine runs the input
// filter, the bright filter, the tone stack and 0 to 2 inter-stage filters as convolutions, the
// economy engine only its "HG2Amp" and "UHG2Amp" inter-stage filters.
TEST_P(EngineLatency, ImpulseFirstShowsAtTheModelsPathDelay)
{
    const LatencyCase& p = GetParam();
    Controls c;
    c.ampModel = p.ampModel;
    c.cabSwitch = p.cabSwitch;
    c.cab = 5; // "Cab6": the cabinet with the largest first tap
    const int measured = p.eco ? measuredLatency<CAmpEngineEco>(c, p.latency + 200)
                               : measuredLatency<CAmpEngine>(c, p.latency + 200);
    EXPECT_EQ(measured, p.latency);
}

INSTANTIATE_TEST_SUITE_P(
    PerModel, EngineLatency,
    ::testing::Values(LatencyCase{false, 0, 0, 444}, LatencyCase{false, 1, 0, 571},
                      LatencyCase{false, 2, 0, 571}, LatencyCase{false, 3, 0, 698},
                      LatencyCase{false, 0, 1, 381}, LatencyCase{false, 1, 1, 508},
                      LatencyCase{false, 2, 1, 508}, LatencyCase{false, 3, 1, 635},
                      LatencyCase{true, 0, 0, 63}, LatencyCase{true, 1, 0, 63},
                      LatencyCase{true, 2, 0, 190}, LatencyCase{true, 3, 0, 317},
                      LatencyCase{true, 0, 1, 0}, LatencyCase{true, 1, 1, 0},
                      LatencyCase{true, 2, 1, 127}, LatencyCase{true, 3, 1, 254}),
    [](const ::testing::TestParamInfo<LatencyCase>& info)
    {
        const LatencyCase& p = info.param;
        return std::string(p.eco ? "Eco" : "Full") + "Model" + std::to_string(p.ampModel) +
               (p.cabSwitch ? "CabinetOff" : "CabinetOn");
    });

} // namespace
