// Analog prototypes of the fixed RC networks of the circuit filters C, D, E and F, shared by the
// stereo and mono classes that run them.
#pragma once

namespace circuit_prototypes
{

// H(s) = (p0 s^3 + p1 s^2 + p2 s + p3) / (p4 s^3 + p5 s^2 + p6 s + p7).
struct Cubic
{
    double p0, p1, p2, p3, p4, p5, p6, p7;
};

// Filters C and F: type 0 a first-order high-pass (33.2 Hz), types 1 and 2 third-order
// band-passes peaking near 1080 Hz and 721 Hz.
inline constexpr int kBandTypeCount = 3;
inline constexpr Cubic kBandTypes[kBandTypeCount] = {
    {0, 0, 0.00094, 0, 0, 0, 0.004794, 1},
    {0, 3.920486248800001e-06, 0.0001452, 0, 5.8649184e-10, 1.3980985893600003e-05,
     0.027517594000000003, 1},
    {0, 4.860106920000001e-06, 0.00027, 0, 8.76744e-10, 2.0738339640000003e-05,
     0.019149796000000004, 1},
};

// First-order shelf H(s) = (h s + e) / (g s + f) of the filters D and E.
struct Shelf
{
    double h, e, g, f;
    bool designed; // false: the code has no network (0 / 1) and keeps the previous impulse
};

// Shelf of a type code; codes without a network give 0 / 1.
inline Shelf shelfOfType(int type)
{
    switch (type)
    {
        case 0:
        case 1:
        case 2:
            return {1.5, 1000, 2.4375, 3125, true};
        case 3:
            return {3.96, 2200, 5.085, 4625, true};
        case 4:
            return {15.000000000000002, 1000, 24.375000000000004, 3125, true};
        case 6:
            return {22.000000000000004, 1000, 35.75000000000001, 3825, true};
        case 8:
            return {3.3, 1000, 5.3625, 4925, true};
        case 10:
            return {8.200000000000001, 1000, 13.325000000000001, 2445, true};
        case 11:
            return {27.000000000000004, 1000, 43.87500000000001, 4325, true};
        case 12:
            return {18.000000000000004, 1000, 29.250000000000004, 3425, true};
        default:
            return {0, 0, 0, 1, false};
    }
}

} // namespace circuit_prototypes
