// Renders through the real bundle for the product's end-to-end tests: input files of the
// test's own, renders that may run side by side, and comparisons of aligned outputs.
#pragma once

#include "host_run.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <future>
#include <random>
#include <string>
#include <vector>

namespace end_to_end
{

using Audio = std::vector<std::vector<float>>;
using Args = std::vector<std::string>;

inline bool productBuilt()
{
    return !std::string(PRODUCT_BUNDLE).empty();
}

// Planar channels into a 32-bit float WAV file.
inline bool writeWav(const std::string& path, const Audio& audio, int sampleRate)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = static_cast<int>(audio.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    const size_t frames = audio.empty() ? 0 : audio[0].size();
    std::vector<float> interleaved(frames * audio.size());
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < audio.size(); ++c)
            interleaved[i * audio.size() + c] = audio[c][i];
    const sf_count_t written =
        sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    return written == static_cast<sf_count_t>(frames);
}

// A guitar-like stereo test input whose channels differ: two decaying tones over a little
// noise, a different tone and noise on each side.
inline Audio stereoTestInput(size_t frames, int sampleRate)
{
    Audio audio(2, std::vector<float>(frames));
    std::mt19937 generator(29);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / sampleRate;
        audio[0][i] = static_cast<float>(0.3 * std::exp(-3.0 * t) * std::sin(2 * M_PI * 196.0 * t) +
                                         noise(generator));
        audio[1][i] = static_cast<float>(
            0.25 * std::exp(-2.0 * t) * std::sin(2 * M_PI * 246.9 * t + 1.0) + noise(generator));
    }
    return audio;
}

// One render of the product bundle: `args` after the bundle, output read from `wav`. Safe to
// run from several threads: it touches no test state.
struct ProductRun
{
    int status = -1;
    std::string err;
    Audio audio;
};

inline ProductRun runProduct(const Args& args, const std::string& wav, const std::string& log)
{
    std::string command = shellQuoted(OFFLINE_HOST) + " render " + shellQuoted(PRODUCT_BUNDLE);
    for (const std::string& arg : args)
        command += " " + shellQuoted(arg);
    command += " --out " + shellQuoted(wav) + " >/dev/null 2>" + shellQuoted(log);
    ProductRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = readText(log);
    run.audio = readWav(wav);
    return run;
}

// Runs each job on `workers` threads at once; results in job order.
template <class Job>
auto runSideBySide(size_t count, size_t workers, Job job)
{
    using Result = decltype(job(size_t{0}));
    std::vector<Result> results(count);
    std::vector<std::future<void>> running;
    std::atomic<size_t> next{0};
    for (size_t w = 0; w < std::max<size_t>(workers, 1); ++w)
        running.push_back(std::async(std::launch::async,
                                     [&]
                                     {
                                         for (size_t i; (i = next.fetch_add(1)) < count;)
                                             results[i] = job(i);
                                     }));
    for (auto& r : running)
        r.get();
    return results;
}

inline double energy(const Audio& audio)
{
    double sum = 0.0;
    for (const auto& channel : audio)
        for (float x : channel)
            sum += double(x) * x;
    return sum;
}

// Running sums of x^2, one more entry than samples.
inline std::vector<double> energyPrefix(const std::vector<float>& x)
{
    std::vector<double> prefix(x.size() + 1, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        prefix[i + 1] = prefix[i] + double(x[i]) * x[i];
    return prefix;
}

// Sum of (a[i] - b[i])^2 over n samples, in four partial sums.
inline double residualEnergy(const float* a, const float* b, size_t n)
{
    double r[4] = {0.0, 0.0, 0.0, 0.0};
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (size_t k = 0; k < 4; ++k)
        {
            const double d = double(a[i + k]) - b[i + k];
            r[k] += d * d;
        }
    for (; i < n; ++i)
        r[0] += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return (r[0] + r[1]) + (r[2] + r[3]);
}

// The smallest residual energy of `a` against `b` over every shift of `a` by -maxLag..maxLag
// frames, relative to the energy of `b` on the same frames: 0 when one is the other delayed.
inline double alignedResidual(const Audio& a, const Audio& b, int maxLag)
{
    const size_t channels = std::min(a.size(), b.size());
    std::vector<std::vector<double>> prefix;
    for (size_t c = 0; c < channels; ++c)
        prefix.push_back(energyPrefix(b[c]));
    const auto frames = static_cast<int>(std::min(a[0].size(), b[0].size()));
    double best = INFINITY;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        const int from = std::max(0, -lag), to = std::min(frames, frames - lag);
        if (to <= from)
            continue;
        double residual = 0.0, reference = 0.0;
        for (size_t c = 0; c < channels; ++c)
        {
            residual +=
                residualEnergy(a[c].data() + from + lag, b[c].data() + from, size_t(to - from));
            reference += prefix[c][size_t(to)] - prefix[c][size_t(from)];
        }
        if (reference > 0.0)
            best = std::min(best, residual / reference);
    }
    return best;
}

// Every sample finite and below `bound` in magnitude.
inline bool finiteAndBounded(const Audio& audio, float bound)
{
    for (const auto& channel : audio)
        for (float x : channel)
            if (!(std::fabs(x) < bound))
                return false;
    return true;
}

} // namespace end_to_end
