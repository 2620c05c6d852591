#!/usr/bin/env python3
"""Builds the shapers' built-in transfer curves and writes them as C++ source.

Each curve is a shape-preserving cubic Hermite interpolant (derivatives from the Fritsch-Carlson /
Butland weighted harmonic mean, zero at extrema) through its anchor points: the outputs at the
grid inputs, the end points of the first and last segments (from the end slopes), and a few
extra knots that place the features each curve is known for (plateau knee, extrema, bends).
The curve is sampled at the table's points, stated results that fall between points are met
exactly by shifting the two neighbouring points together, and values are rounded to seven
significant digits. Every stated figure is checked before anything is written.

Usage: python3 tools/make_transfer_curves.py dsp/transfer_curves.cpp
Deterministic: the same script always writes the same file. Standard library only.
"""

import sys

GRID_X = [-1.0, -0.6, -0.4, -0.2, -0.1, 0.0, 0.1, 0.2, 0.4, 0.6, 0.8, 1.0]


def curve(group, index, grid, slope_lo, slope_hi, points=101, knots=(), exact=(), centre=None):
    """grid: outputs at GRID_X; slopes per unit input; knots: extra (x, y, dy/dx or None);
    exact: (x, y) results that must hold to seven digits; centre: dy/dx at input 0."""
    return dict(group=group, index=index, grid=list(grid), slope_lo=slope_lo, slope_hi=slope_hi,
                points=points, knots=list(knots), exact=list(exact), centre=centre)


# Where the eleven preamplifier curves leave their plateau: the curve is level from -1 to here
# and then bends into the steep centre, so it stays within 0.1 % of the plateau up to -0.46 .. -0.42.
PLATEAU_KNEE = -0.46


def preamp(group, index, grid, slope_hi, slope_lo=0.0, knots=(), exact=()):
    grid = list(grid)
    extra = list(knots)
    if slope_lo == 0.0:
        extra.append((PLATEAU_KNEE, grid[0], 0.0))
    return curve(group, index, grid, slope_lo, slope_hi, knots=extra, exact=exact)


CURVES = [
    # Smooth, nearly odd S-curve; the positive side bends sharply between 0.64 and 0.72: the
    # straight run of 0.4..0.6 continues to 0.64, and by 0.72 the curve is nearly level.
    curve("DistClip", 0,
          [1.0000, 0.7605, 0.5170, 0.2607, 0.1306, 0.0000, -0.1309, -0.2618, -0.5232, -0.7833,
           -0.9279, -0.9341], -0.0167, -0.0184, centre=-1.31,
          knots=[(0.64, -0.7833 + 0.04 * (-0.7833 + 0.5232) / 0.2, (-0.7833 + 0.5232) / 0.2),
                 (0.72, -0.9150, None)]),
]

# Fold-back curve: maximum exactly 1 at -0.34, minimum -0.9652 at +0.34, slope -11.9 at 0.
for _k in (1, 2):
    CURVES.append(curve(
        "DistClip", _k,
        [0.8513, 0.9660, 0.9980, 0.9708, 0.8452, 0.0000, -0.8180, -0.9373, -0.9631, -0.9311,
         -0.8795, -0.8179], 0.3301, 0.3232, centre=-11.9,
        knots=[(-0.34, 1.0, 0.0), (0.34, -0.9652, 0.0)]))

CURVES += [
    # Nearly linear: 0.9931074 at -1, -0.299448 at 0.3, -0.979955 at 0.98, -1 at +1.
    curve("DistClip", 3,
          [0.9931074, 0.5970, 0.3983, 0.1993, 0.0997, 0.0000, -0.0998, -0.1996, -0.3994, -0.5994,
           -0.7996, -1.0000], -0.9882, (-1.0 + 0.979955) / 0.02,
          knots=[(0.3, -0.299448, None)],
          exact=[(-1.0, 0.9931074), (0.3, -0.299448), (1.0, -1.0), (1.5, -1.501125)]),

    preamp("LowGain", 0, [0.5894336, 0.5894336, 0.5835, 0.3645, 0.1888, 0.0000, -0.1953, -0.3945,
                          -0.7066, -0.8214, -0.9246, -1.0000], -0.2727,
           exact=[(-3.0, 0.5894336), (2.0, -1.2727)]),
    preamp("LowGain", 1, [0.8198, 0.8198, 0.8116, 0.5057, 0.2617, 0.0000, -0.2706, -0.5466,
                          -0.9107, -0.9484, -0.9756, -1.0000], -0.1182),

    preamp("MidGain", 0, [0.6377, 0.6377, 0.6311, 0.3936, 0.2038, 0.0000, -0.2108, -0.4256,
                          -0.7312, -0.8484, -0.9466, -1.0000], -0.1675),
    preamp("MidGain", 1, [0.4634, 0.4634, 0.4577, 0.2815, 0.1455, 0.0000, -0.1503, -0.3034,
                          -0.6147, -0.8578, -0.9857, -1.0000], -0.0217),
    # Dips to -1.00022 near 0.9 and rises back to -1 (its last segment rises slightly).
    preamp("MidGain", 2, [0.8277, 0.8277, 0.8211, 0.5230, 0.2712, 0.0000, -0.2815, -0.5647,
                          -0.9547, -0.9950, -0.9998, -1.0000], 0.0040,
           knots=[(0.9, -1.00022, 0.0)]),

    preamp("HighGain", 0, [0.6377, 0.6377, 0.6311, 0.3937, 0.2036, 0.0000, -0.2108, -0.4256,
                           -0.7312, -0.8484, -0.9466, -1.0000], -0.1675),
    preamp("HighGain", 1, [0.5023, 0.5023, 0.4962, 0.3037, 0.1566, 0.0000, -0.1618, -0.3267,
                           -0.6617, -0.8226, -0.9196, -1.0000], -0.3376),
    # The one plateau whose first segment falls (-0.0061): the end value is taken at 0.63422
    # (within the stated 0.6342) so that the curve is level from -0.98 to -0.6.
    preamp("HighGain", 2, [0.63422, 0.63422 - 0.0061 * 0.02, 0.6335, 0.4662, 0.2762, 0.0000,
                           -0.2929, -0.5674, -0.7307, -0.8643, -0.9610, -1.0000], -0.1198,
           slope_lo=-0.0061),

    preamp("UltraGain", 0, [1.0000, 1.0000, 0.9974, 0.6587, 0.3426, 0.0000, -0.3532, -0.6896,
                            -0.7807, -0.7969, -0.8032, -0.8063], -0.0107),
    preamp("UltraGain", 1, [0.4485, 0.4485, 0.4472, 0.2914, 0.1510, 0.0000, -0.1561, -0.3153,
                            -0.6388, -0.9322, -0.9759, -1.0000], -0.1107),
    preamp("UltraGain", 2, [0.4121, 0.4121, 0.4111, 0.2690, 0.1394, 0.0000, -0.1441, -0.2910,
                            -0.5898, -0.8139, -0.9130, -1.0000], -0.3941),

    # Near-odd power stage: slope -1.79 at the centre, -0.61 at both ends.
    curve("PowerAmp", 0, [1.0000, 0.7570, 0.5936, 0.3308, 0.1719, -0.00107028, -0.1719, -0.3308,
                          -0.5936, -0.7570, -0.8788, -1.0000], -0.6124, -0.6123, points=51,
          centre=-1.79, knots=[(0.5, -0.6855115, None)],
          exact=[(0.0, -0.00107028), (0.5, -0.6855115)]),
]


# ---- interpolation ------------------------------------------------------------------------------

def pchip_slopes(us, ys, fixed):
    n = len(us)
    h = [us[i + 1] - us[i] for i in range(n - 1)]
    d = [(ys[i + 1] - ys[i]) / h[i] for i in range(n - 1)]
    m = [0.0] * n
    for k in range(n):
        if fixed[k] is not None:
            m[k] = fixed[k]
        elif k == 0 or k == n - 1:
            raise ValueError("end derivatives must be given")
        elif d[k - 1] * d[k] <= 0.0:
            m[k] = 0.0  # extremum or level stretch: no overshoot
        else:
            w1 = 2.0 * h[k] + h[k - 1]
            w2 = h[k] + 2.0 * h[k - 1]
            m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k])
    return m


def hermite(us, ys, ms, u):
    k = 0
    while k < len(us) - 2 and u > us[k + 1]:
        k += 1
    h = us[k + 1] - us[k]
    t = (u - us[k]) / h
    t2, t3 = t * t, t * t * t
    return ((2 * t3 - 3 * t2 + 1) * ys[k] + (t3 - 2 * t2 + t) * h * ms[k]
            + (-2 * t3 + 3 * t2) * ys[k + 1] + (t3 - t2) * h * ms[k + 1])


def centre_slope(p):
    """What a small signal sees at 0: the mean slope of the two segments around the centre."""
    n = len(p)
    return (p[n // 2 + 1] - p[n // 2 - 1]) / (4.0 / (n - 1))


def build_curve(c):
    """Builds c; a stated centre slope is met by the table's centre segments, not just by the
    underlying cubic, so the derivative there is solved for (the map is affine in it)."""
    if c["centre"] is None:
        return build(c)
    m0, m1 = c["centre"], c["centre"] * 1.05
    s0, s1 = centre_slope(build(c, m0)), centre_slope(build(c, m1))
    return build(c, m0 + (c["centre"] - s0) * (m1 - m0) / (s1 - s0))


def round7(v):
    return float("%.7g" % v)


def shaper(p, x):
    """The shaper's mapping, operation for operation as dsp/table_shaper.h computes it."""
    n = len(p)
    scale = float((n - 1) // 2)
    step = 2.0 / (n - 1)
    t = x * scale + scale
    if -1.0 < t < n - 1:
        a = int(t)
        return p[a] + (x + 1.0 - a * step) * ((p[a + 1] - p[a]) * scale)
    if t >= n - 1:
        return p[n - 1] + (p[n - 1] - p[n - 2]) / step * (x - 1.0)
    return (p[1] - p[0]) / step * (x + 1.0) + p[0]


def build(c, centre=None):
    """Samples curve c; centre overrides the derivative at input 0."""
    n = c["points"]
    step = 2.0 / (n - 1)
    to_u = lambda x: round((x + 1.0) / step * 1e6) / 1e6  # index units, exact at knots

    knots = {}  # u -> (y, dy/du or None)

    def add(x, y, slope):
        u = to_u(x)
        if u in knots and abs(knots[u][0] - y) > 1e-12:
            raise ValueError("%s %d: conflicting knots at %g" % (c["group"], c["index"], x))
        prior = knots.get(u, (y, None))[1]
        knots[u] = (y, slope * step if slope is not None else prior)

    for x, y in zip(GRID_X, c["grid"]):
        add(x, y, None)
    y0, y1 = c["grid"][0], c["grid"][-1]
    add(-1.0, y0, c["slope_lo"])
    add(-1.0 + step, y0 + c["slope_lo"] * step, None)
    add(1.0 - step, y1 - c["slope_hi"] * step, None)
    add(1.0, y1, c["slope_hi"])
    for x, y, s in c["knots"]:
        add(x, y, s)
    if centre is not None:
        add(0.0, knots[to_u(0.0)][0], centre)

    us = sorted(knots)
    ys = [knots[u][0] for u in us]
    ms = pchip_slopes(us, ys, [knots[u][1] for u in us])

    # Each cubic piece must stay between its end values (shape preserved, no ringing).
    for k in range(len(us) - 1):
        lo, hi = min(ys[k], ys[k + 1]), max(ys[k], ys[k + 1])
        for j in range(1, 64):
            v = hermite(us, ys, ms, us[k] + (us[k + 1] - us[k]) * j / 64.0)
            if v < lo - 1e-12 or v > hi + 1e-12:
                raise ValueError("%s %d: overshoot between knots %g and %g"
                                 % (c["group"], c["index"], us[k], us[k + 1]))

    p = [hermite(us, ys, ms, float(i)) for i in range(n)]
    for u in us:
        if float(u).is_integer():
            p[int(u)] = knots[u][0]

    # Off-point stated results: move both neighbours together so the straight line between them
    # meets the result, then fix the upper one so it still does after rounding to seven digits.
    targets = list(zip(GRID_X, c["grid"])) + list(c["exact"])
    for x, y in targets:
        u = (x + 1.0) / step
        if 0.0 < u < n - 1 and abs(u - round(u)) > 1e-9:
            a = int(u)
            f = u - a
            p[a] = round7(p[a] + (y - (p[a] + f * (p[a + 1] - p[a]))))
            p[a + 1] = round7(p[a] + (y - p[a]) / f)
    return [round7(v) for v in p]


# ---- checks -------------------------------------------------------------------------------------

def check(c, p):
    name = "%s %d" % (c["group"], c["index"])
    n = len(p)
    step = 2.0 / (n - 1)
    errors = []

    def expect(cond, what):
        if not cond:
            errors.append("%s: %s" % (name, what))

    for x, y in zip(GRID_X, c["grid"]):
        expect(abs(shaper(p, x) - y) <= 5e-5, "grid %g gives %.7f, not %.4f" % (x, shaper(p, x), y))
    expect(abs((p[1] - p[0]) / step - c["slope_lo"]) <= 6e-5, "start slope")
    expect(abs((p[-1] - p[-2]) / step - c["slope_hi"]) <= 6e-5, "end slope")
    for x, y in c["exact"]:
        expect(abs(shaper(p, x) - y) <= 5e-8, "exact %g gives %.9f, not %.9g" % (x, shaper(p, x), y))
    expect(p[0] > 0 and p[-1] < 0, "not inverting")
    if n == 101:
        expect(abs(p[50]) <= 3e-7, "centre not at zero")
    if c["group"] in ("LowGain", "MidGain", "HighGain", "UltraGain"):
        if c["slope_lo"] == 0.0:
            expect(p[1] == p[0], "first segment not level")
        band = abs(p[0]) * 1e-3
        last = next(i for i in range(n) if abs(p[i] - p[0]) > band) - 1
        expect(-0.461 <= -1.0 + last * step <= -0.419, "plateau ends at point %d" % last)
        expect(-3.5 <= centre_slope(p) <= -1.4, "centre slope %g" % centre_slope(p))
    if name.startswith("DistClip 1"):
        expect(max(p) == 1.0 and p.index(1.0) == 33, "maximum not 1 at -0.34")
        expect(min(p) == -0.9652 and p.index(-0.9652) == 67, "minimum not -0.9652 at 0.34")
    if name == "DistClip 3":
        worst = max(abs(p[i] - (-0.99682 * x - 0.00343 * x * x))
                    for i, x in ((i, -1.0 + i * step) for i in range(n)))
        expect(worst <= 3e-4, "%.2e from the quadratic" % worst)
    if name == "MidGain 2":
        expect(min(p) == -1.00022 and p[99] > p[98], "no dip before the end")
    if c["centre"] is not None:
        expect(abs(centre_slope(p) - c["centre"]) <= 0.005, "centre slope %g" % centre_slope(p))
    return errors


ARRAYS = [("kDistClipCurves", "DistClip", 4), ("kLowGainCurves", "LowGain", 2),
          ("kMidGainCurves", "MidGain", 3), ("kHighGainCurves", "HighGain", 3),
          ("kUltraGainCurves", "UltraGain", 3), ("kPowerAmpCurve", "PowerAmp", 1)]


def emit(tables, command):
    out = ["// Generated by tools/make_transfer_curves.py: do not edit by hand.",
           "// Command: " + command,
           '#include "dsp/transfer_curves.h"',
           "",
           "namespace TransferCurves {",
           ""]
    for array, group, count in ARRAYS:
        rows = [tables[(group, k)] for k in range(count)]
        n = len(rows[0])
        if group == "PowerAmp":
            out.append("const double %s[%d] = {" % (array, n))
        else:
            out.append("const double %s[%d][%d] = {" % (array, count, n))
        for row in rows:
            text = ["%r" % v for v in row]
            lines = []
            line = ""
            for t in text:
                piece = t + ","
                if len(line) + len(piece) + 1 > 96:
                    lines.append(line)
                    line = ""
                line += (" " if line else "") + piece
            lines.append(line)
            indent = "    " if group == "PowerAmp" else "      "
            if group != "PowerAmp":
                out.append("    {")
            out += [indent + l for l in lines]
            if group != "PowerAmp":
                out.append("    },")
        out.append("};")
        out.append("")
    out.append("}  // namespace TransferCurves")
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_transfer_curves.py <output.cpp>\n")
        return 2
    tables = {}
    errors = []
    for c in CURVES:
        p = build_curve(c)
        errors += check(c, p)
        tables[(c["group"], c["index"])] = p
    if tables[("DistClip", 1)] != tables[("DistClip", 2)]:
        errors.append("DistClip 1 and 2 differ")
    diff = max(abs(a - b) for a, b in zip(tables[("MidGain", 0)], tables[("HighGain", 0)]))
    if not 0 < diff <= 0.00027:
        errors.append("MidGain 0 and HighGain 0 differ by %g" % diff)
    if errors:
        sys.stderr.write("\n".join(errors) + "\n")
        return 1
    with open(argv[1], "w", newline="\n") as f:
        f.write(emit(tables, "python3 tools/make_transfer_curves.py " + argv[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
