#pragma once

#include <cstdint>
#include <vector>

#include "dsp/sample_guards.h"

// Delay in milliseconds with linear interpolation between neighbouring samples, feedback (its
// own or an external signal) and a wet/dry mix. setDelayMs moves the read point of a running
// line without clearing it, so the delay can be swept every sample.
class CFractionalDelay
{
public:
    // Stored values below this become exactly 0, so decaying tails never turn subnormal.
    static constexpr double kFlushLevel = sample_guards::kLineFloor;

    CFractionalDelay(int sampleRate, double delayMs);
    CFractionalDelay(int sampleRate, double delayMs, int bufferLength);
    CFractionalDelay(int sampleRate, double delayMs, int bufferLength, double feedback,
                     double wetMix);

    double process(double x);
    double getOutput() const { return output; }

    void setDelayMs(double ms);
    void setFeedback(double value) { feedback = value; }
    void setWetMix(double value) { wetMix = value; }
    void setFeedbackAndWet(double feedback, double wetMix);
    void setFeedbackAndWet(double feedback, double wetMix, bool useExternalFeedback);
    void setExternalFeedback(double value) { externalFeedback = value; }
    void setSampleRate(int sampleRate);
    void setBufferLength(int length);
    void reset();
    void clear();
    // As constructing (sampleRate, delayMs, bufferLength) anew, reusing the buffer's memory.
    void assign(int sampleRate, double delayMs, int bufferLength);

    double getDelayMs() const { return delayMs; }
    double getDelaySamples() const { return delaySamples; }
    double getFeedback() const { return feedback; }
    double getWetMix() const { return wetMix; }
    int32_t getBufferLength() const { return bufferLength; }

private:
    void resizeBuffer(int length);
    void updateDelaySamples();
    void position();
    void silenceReachable();

    double delayMs;
    double delaySamples = 0.0;
    double feedback = 0.0;
    double wetMix = 0.0;
    int32_t sampleRate;
    std::vector<double> buffer;
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
    int32_t bufferLength = 1;
    double output = 0.0;
    bool useExternalFeedback = false;
    double externalFeedback = 0.0;
    int32_t integerDelay = 0;
    int32_t reach = 0; // longest integer delay since the line was last cleared
};
