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
        // y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, left to right. Adding a zero changes no
        // sum that is not zero, so while the x2 and y2 terms are zeros (the phaser's first-order
        // stages) they are left out of the dependency chain, unless the sum is zero and its sign
        // is theirs to decide.
        const double z1 = b2 * x2;
        const double z2 = a2 * y2;
        const double head = b0 * x + b1 * x1;
        double y = head - a1 * y1;
        if (!(z1 == 0.0 && z2 == 0.0 && y != 0.0))
            y = head + z1 - a1 * y1 - z2;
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
