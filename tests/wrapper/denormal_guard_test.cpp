/*
 * Checks that CDenormalGuard flushes subnormal results to zero while alive, where MXCSR is
 * available, and restores normal results after.
 */
#include "wrapper/denormal_guard.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{

// Volatile parameters stop the product being folded at compile time, so it runs under the current
// floating-point mode.
float multiply(volatile float a, volatile float b)
{
    return a * b;
}

TEST(DenormalGuard, FlushesSubnormalsInsideAndRestoresAfter)
{
    const float tiny = FLT_MIN;
    EXPECT_GT(multiply(tiny, 0.5f), 0.0f); // a subnormal result normally
    {
        Steinberg::Vst::Vrel2VST3::CDenormalGuard guard;
#if TARNWICK_HAVE_MXCSR
        EXPECT_EQ(multiply(tiny, 0.5f), 0.0f);
#endif
    }
    EXPECT_GT(multiply(tiny, 0.5f), 0.0f);
}

} // namespace
