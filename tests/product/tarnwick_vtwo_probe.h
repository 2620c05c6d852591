// Test access to the objects CTarnwickVTwo owns, and a fingerprint of their whole state: every
// object run on the same signal, its outputs collected in one vector.
#pragma once

#include <functional>
#include <random>
#include <vector>

#include "product/tarnwick_vtwo.h"

// Holds a reference, so the effect must outlive the probe. The accessors dereference the effect's
// owned pointers directly.
class CTarnwickVTwoProbe
{
public:
    explicit CTarnwickVTwoProbe(CTarnwickVTwo& effect) : e(effect) {}

    CWaveTableLfo& tremolo() { return e.m_TremoloLfo; }
    // stage indexes the first, second or third clip stage, so only 0, 1 and 2 are valid.
    CDistClipStage& clip(int stage, bool right)
    {
        CDistClipStage* left[] = {e.m_pDistClip1L.get(), e.m_pDistClip2L.get(),
                                  e.m_pDistClip3L.get()};
        CDistClipStage* rightStages[] = {e.m_pDistClip1R.get(), e.m_pDistClip2R.get(),
                                         e.m_pDistClip3R.get()};
        return right ? *rightStages[stage] : *left[stage];
    }
    CDistToneFilter& tone(bool right) { return right ? *e.m_pDistToneR : *e.m_pDistToneL; }
    CDistGainFilter& gain(bool right) { return right ? *e.m_pDistGainR : *e.m_pDistGainL; }
    CStageFilterC& stageC(bool right) { return right ? *e.m_pDistStageCR : *e.m_pDistStageCL; }
    CStageFilterA& stageA(bool right) { return right ? *e.m_pDistStageAR : *e.m_pDistStageAL; }
    CStageFilterB& stageB(bool right) { return right ? *e.m_pDistStageBR : *e.m_pDistStageBL; }
    const double* stageLevels() const { return e.m_dDistStageLevel; }
    int32_t distToneType() const { return e.m_nDistToneType; }
    bool objectsBuilt() const { return e.m_bObjectsBuilt; }
    CGraphicEQ5& eq(bool right) { return right ? *e.m_pEQ5R : *e.m_pEQ5L; }
    const float* eqBandGains() const { return e.m_fEQ5BandGain; }
    CPhaser& phaser(bool right) { return right ? *e.m_pPhaserR : *e.m_pPhaserL; }
    CModulatedDelay& flanger(bool right) { return right ? *e.m_pFlangerR : *e.m_pFlangerL; }
    CModulatedDelay& chorus(bool right) { return right ? *e.m_pChorusR : *e.m_pChorusL; }
    CModulatedDelay& vibrato(bool right) { return right ? *e.m_pVibratoR : *e.m_pVibratoL; }
    CStateVariableFilter& sideChain(bool right)
    {
        return right ? *e.m_pSideChainFilterR : *e.m_pSideChainFilterL;
    }
    CMultiTapDelay& td(bool right) { return right ? *e.m_pTDDelayR : *e.m_pTDDelayL; }
    CReverb& reverb(bool right) { return right ? *e.m_pReverbR : *e.m_pReverbL; }
    CDynamicsProcessor& dynamics(bool right) { return right ? *e.m_pDynamicsR : *e.m_pDynamicsL; }
    const double* reverbParams() const { return e.m_dReverbParams; }
    const CAmpEngineEco& ampEngineEco() const { return *e.m_pAmpEngineEco; }

    // Every owned object's response to the same signal, object after object. Two effects with
    // equal fingerprints were in the same state (as far as a signal can tell).
    std::vector<double> fingerprint(const std::vector<double>& input)
    {
        // For each side, left then right, 17 objects each take the whole input in turn, and the
        // tremolo adds one more run. A 4096-sample input therefore yields 35 × 4096 = 143360
        // values. Running the objects advances their state, so fingerprints are only comparable
        // when taken at the same point.
        std::vector<double> out;
        const auto run = [&](const std::function<double(double)>& step)
        {
            for (double x : input)
                out.push_back(step(x));
        };
        for (bool right : {false, true})
        {
            for (int stage = 0; stage < 3; ++stage)
                run(
                    [&](double x) {
                        // The comma operator calls process for its effect on the stage and returns
                        // getOutput. Doubling the input drives the clip stages harder.
                        return clip(stage, right).process(2.0 * x), clip(stage, right).getOutput();
                    });
            run([&](double x) { return tone(right).process(x); });
            run([&](double x) { return gain(right).process(x); });
            run([&](double x) { return stageC(right).process(x); });
            run([&](double x) { return stageA(right).process(x); });
            run([&](double x) { return stageB(right).process(x); });
            run([&](double x) { return eq(right).process(x), eq(right).getOutput(); });
            run([&](double x) { return phaser(right).process(x), phaser(right).getOutput(); });
            // The lambda holds d by reference, which works because run is called at once, inside
            // the same loop step.
            for (CModulatedDelay* d : {&flanger(right), &chorus(right), &vibrato(right)})
                run([&](double x) { return d->process(x), d->getOutput(); });
            run([&](double x)
                { return sideChain(right).process(x), sideChain(right).getBandPassOutput(); });
            run([&](double x) { return td(right).process(x), td(right).getOutput(); });
            run([&](double x) { return reverb(right).process(x), reverb(right).getOutput(); });
            // The second argument is four times the signal, so both inputs of the processor are
            // exercised.
            run([&](double x)
                { return dynamics(right).process(x, 4.0 * x), dynamics(right).getOutput(); });
        }
        // The tremolo ignores the input and is advanced once per input sample. Combining its two
        // outputs as y + 3q lets a change in either one alter the fingerprint.
        run(
            [&](double)
            {
                float y = 0.0f, q = 0.0f;
                tremolo().process(&y, &q);
                return double(y) + 3.0 * double(q);
            });
        return out;
    }

private:
    CTarnwickVTwo& e;
};

// Reproducible white noise in [-amplitude, amplitude].
inline std::vector<double> probeNoise(size_t count, double amplitude, unsigned seed = 7)
{
    // A fixed seed gives the same sequence on every call, so two effects can be fed identical
    // noise.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    std::vector<double> samples(count);
    for (double& s : samples)
        s = uniform(generator);
    return samples;
}
