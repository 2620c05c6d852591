#pragma once

#include <cmath>

// Direct-form second-order filter whose output is gated to exactly 0 inside +-1e-37.
// The owner sets the coefficients directly.
class BiQuad
{
public:
    BiQuad() = default;
    virtual ~BiQuad() = default;

    void init();
    // Inline: the phaser runs six of these in series every sample.
    double process(double x)
    {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        if (!std::isfinite(y))
        {
            init(); // a NaN or overflow must not stay in the filter memory
            return 0.0;
        }
        if ((y > 0.0 && y < gateHigh) || (y < 0.0 && y > gateLow))
            y = 0.0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0; // subtracted in the difference equation
    double gateHigh = 1e-37;
    double gateLow = -1e-37;
    double x1 = 0.0, x2 = 0.0;
    double y1 = 0.0, y2 = 0.0;
};
