#pragma once

// Direct-form second-order filter whose output is gated to exactly 0 inside +-1e-37.
// The owner sets the coefficients directly.
class BiQuad
{
public:
    BiQuad() = default;
    virtual ~BiQuad() = default;

    void init() { x1 = x2 = y1 = y2 = 0.0; }
    double process(double x);

    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0; // subtracted in the difference equation
    double gateHigh = 1e-37;
    double gateLow = -1e-37;
    double x1 = 0.0, x2 = 0.0;
    double y1 = 0.0, y2 = 0.0;
};
