// Putting back the zeros of construction in what audio wrote: sample blocks, spectra and the
// transforms' outputs of the block convolutions.
#pragma once

#include "dsp/fft_base.h"

#include <algorithm>
#include <initializer_list>

// Every element of each container back to zero.
template <class... Containers>
void zeroFill(Containers&... containers)
{
    (std::fill(containers.begin(), containers.end(), typename Containers::value_type()), ...);
}

// Each transform's output buffers back to zero.
inline void clearTransformOutputs(std::initializer_list<FftBase*> transforms)
{
    for (FftBase* transform : transforms)
        transform->clearOutputs();
}
