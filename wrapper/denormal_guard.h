// Flush-to-zero and denormals-are-zero for one scope of the audio thread, restored on exit.
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define TARNWICK_HAVE_MXCSR 1
#endif

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

class CDenormalGuard
{
public:
#if TARNWICK_HAVE_MXCSR
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;

    CDenormalGuard() : saved(_mm_getcsr())
    {
        _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero);
    }
    ~CDenormalGuard()
    {
        _mm_setcsr(saved);
    }
#else
    CDenormalGuard() = default; // other platforms: nothing to switch
#endif
    CDenormalGuard(const CDenormalGuard&) = delete;
    CDenormalGuard& operator=(const CDenormalGuard&) = delete;

private:
#if TARNWICK_HAVE_MXCSR
    unsigned saved;
#endif
};

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
