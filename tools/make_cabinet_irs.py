#!/usr/bin/env python3
"""Synthesises the cabinet simulator's built-in impulse responses and writes them as C++ source.

Each of the nine cabinets is a small analog model of a loudspeaker in a box, heard by a close
microphone:
  - a resonant high-pass at the box resonance (70-130 Hz), so the low end swells and DC is gone;
  - peaking sections for the cone's mid scoop and its presence peaks (1-4 kHz);
  - a steep low-pass (Butterworth, 4th or 6th order) where the cone stops radiating (4-7 kHz);
  - one microphone reflection (a delayed, attenuated copy of the direct sound);
  - a diffuse tail: seeded noise, shaped by the same filters, rising after the direct sound and
    decaying exponentially, with a faint floor before it (so the first and last taps are non-zero).
The filters are bilinear-transformed (prewarped to their centre) sections run on an impulse.

Each table is then fitted to its stated figures: the direct part is delayed so that its largest
tap lands on the stated peak tap and scaled to the stated peak value, and the tail gain is the
root of a quadratic that makes the sum of squares exact, with the peak tap kept fixed. Values are
rounded to 12 significant digits and every figure is checked on the rounded values; nothing is
written if any table misses one.

The tables for 50000 Hz and above are the same cabinets synthesised at 88200 Hz (twice 44100,
so they peak about twice as late) and fitted to their own figures.

Usage: python3 tools/make_cabinet_irs.py amp/cabinet_tables.cpp
Deterministic: the same script always writes the same file. Standard library only.
"""

import math
import sys

TAPS = 1024
LOW_RATE = 44100
HIGH_RATE = 88200
TABLE_COUNT = 19  # table 18 is all zeros

# Stated figures per cabinet: (low-rate peak tap, peak value, sum of squares), then the same at
# the high rate. Cabinet c is stored in table 17 - 2c (low rate) and 16 - 2c (high rate).
FIGURES = [
    ((20, 0.29180, 0.8648), (40, 0.11671, 0.2498)),
    ((26, 0.27594, 0.3900), (51, 0.11322, 0.1241)),
    ((4, 0.28097, 0.3659), (9, 0.11239, 0.1159)),
    ((4, 0.28097, 0.3571), (8, 0.11239, 0.1139)),
    ((4, 0.28097, 0.4098), (7, 0.11239, 0.1229)),
    ((4, 0.28097, 0.3737), (8, 0.11239, 0.1182)),
    ((4, 0.28097, 0.3589), (8, 0.11239, 0.1145)),
    ((22, 0.28302, 0.5952), (45, 0.11784, 0.1897)),
    ((19, 0.28234, 0.3473), (38, 0.11294, 0.1105)),
]

PEAK_TOLERANCE = 5e-6
ENERGY_TOLERANCE = 5e-5


def cabinet(name, resonance, q, peaks, lowpass, order, reflection, tail_ms, seed, floor=0.02):
    """resonance (Hz) and q of the box high-pass; peaks: (Hz, dB, q) sections; lowpass corner (Hz)
    and Butterworth order; reflection: (delay in ms, gain); tail_ms: decay time constant."""
    return dict(name=name, resonance=resonance, q=q, peaks=peaks, lowpass=lowpass, order=order,
                reflection=reflection, tail_ms=tail_ms, seed=seed, floor=floor)


CABINETS = [
    # Closed 4x12, large: deep thump at 80 Hz, scooped mids, bright 2.5 kHz bite, long boom.
    cabinet("Cab1", 80, 1.9, [(450, -5, 1.0), (2500, 6, 1.4), (3800, 3, 2.0)], 5200, 6,
            (0.9, -0.35), 9.0, 11),
    # Open-back 2x12: looser 110 Hz bump, forward 1.6 kHz, smoother top.
    cabinet("Cab2", 110, 1.1, [(700, -2, 1.2), (1600, 5, 1.2)], 6200, 4, (1.4, 0.30), 3.5, 22),
    # Cab3 to Cab7 share the driver (same direct-sound onset) in different boxes.
    # 1x12 combo, open back: thin low end at 125 Hz, honky 1.2 kHz.
    cabinet("Cab3", 125, 1.0, [(1200, 5, 1.5), (3000, 2, 2.0)], 6800, 4, (0.5, 0.25), 2.0, 33),
    # 2x10: tight 130 Hz, glassy 3.5 kHz.
    cabinet("Cab4", 130, 1.2, [(500, -3, 1.0), (3500, 6, 1.8)], 7000, 4, (0.3, -0.20), 1.6, 44),
    # 4x10 closed: punchy 95 Hz, strong 2 kHz, darker top.
    cabinet("Cab5", 95, 1.6, [(300, -2, 1.2), (2000, 5, 1.3), (4500, -4, 1.0)], 7000, 4, (1.1, 0.30), 3.0, 55),
    # 1x15: low 70 Hz, dark, soft 1 kHz presence.
    cabinet("Cab6", 70, 1.3, [(1000, 4, 1.0), (2600, 2, 2.5), (3800, -6, 0.8)], 5200, 4, (0.7, -0.25), 2.5, 66),
    # 2x12 vintage: 105 Hz, mid-forward 800 Hz and 2.8 kHz peaks.
    cabinet("Cab7", 105, 1.4, [(800, 4, 1.4), (2800, 4, 2.0)], 5800, 4, (0.4, 0.20), 2.0, 77),
    # Closed 4x12, modern: 90 Hz, deep scoop at 600 Hz, aggressive 3 kHz.
    cabinet("Cab8", 90, 1.5, [(600, -6, 0.9), (3000, 7, 1.6)], 6000, 6, (1.2, -0.30), 6.0, 88),
    # 1x8 practice amp: 130 Hz, nasal 1.5 kHz, early roll-off.
    cabinet("Cab9", 130, 0.9, [(1500, 4, 1.2)], 4800, 4, (0.2, 0.15), 2.5, 99),
]


# --- filter sections: (b0, b1, b2, a1, a2), a0 normalised to 1 ---------------------------------

def section(b0, b1, b2, a0, a1, a2):
    return (b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0)


def high_pass(f, q, rate):
    w = 2 * math.pi * f / rate
    c, alpha = math.cos(w), math.sin(w) / (2 * q)
    return section((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha)


def low_pass(f, q, rate):
    w = 2 * math.pi * f / rate
    c, alpha = math.cos(w), math.sin(w) / (2 * q)
    return section((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha)


def peaking(f, db, q, rate):
    w = 2 * math.pi * f / rate
    c, alpha, a = math.cos(w), math.sin(w) / (2 * q), 10 ** (db / 40)
    return section(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a)


def butterworth_qs(order):
    return [1 / (2 * math.sin((2 * k + 1) * math.pi / (2 * order))) for k in range(order // 2)]


def sections(cab, rate):
    out = [high_pass(cab["resonance"], cab["q"], rate)]
    out += [peaking(f, db, q, rate) for f, db, q in cab["peaks"]]
    out += [low_pass(cab["lowpass"], q, rate) for q in butterworth_qs(cab["order"])]
    return out


def run(chain, x):
    y = list(x)
    for b0, b1, b2, a1, a2 in chain:
        x1 = x2 = y1 = y2 = 0.0
        for n, v in enumerate(y):
            out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, v, y1, out
            y[n] = out
    return y


# --- the parts of one table ---------------------------------------------------------------------

def noise(seed, count):
    """Roughly Gaussian noise (sum of four uniforms) from a 32-bit linear congruential generator."""
    state = seed
    out = []
    for _ in range(count):
        total = 0.0
        for _ in range(4):
            state = (1664525 * state + 1013904223) & 0xFFFFFFFF
            total += state / 4294967296.0
        out.append((total - 2.0) * math.sqrt(3.0))
    return out


def direct_part(cab, rate, peak_tap):
    """Direct sound plus the microphone reflection, delayed so its largest tap is peak_tap."""
    delay_ms, gain = cab["reflection"]
    x = [0.0] * TAPS
    x[0] = 1.0
    x[int(round(delay_ms * 1e-3 * rate))] += gain
    h = run(sections(cab, rate), x)
    top = max(range(TAPS), key=lambda n: abs(h[n]))
    if top > peak_tap:
        raise ValueError("%s at %d Hz: direct sound peaks at %d, after tap %d"
                         % (cab["name"], rate, top, peak_tap))
    sign = 1.0 if h[top] > 0 else -1.0
    shift = peak_tap - top
    return [0.0] * shift + [sign * v for v in h[:TAPS - shift]], shift


def tail_part(cab, rate, onset):
    tau = cab["tail_ms"] * 1e-3 * rate
    rise = 0.3e-3 * rate
    u = noise(cab["seed"] * 7919 + rate, TAPS)
    w = []
    for n in range(TAPS):
        e = cab["floor"]
        if n >= onset:
            t = n - onset
            e += (1 - math.exp(-t / rise)) * math.exp(-t / tau)
        w.append(u[n] * e)
    return run(sections(cab, rate), w)


def fit(direct, tail, peak_tap, peak, energy):
    """h = direct*a + tail*c with h[peak_tap] = peak and sum h^2 = energy."""
    h0 = [v * peak / direct[peak_tap] for v in direct]
    ratio = tail[peak_tap] / direct[peak_tap]
    d = [t - ratio * v for t, v in zip(tail, direct)]
    d[peak_tap] = 0.0
    qa = sum(v * v for v in d)
    qb = 2 * sum(a * b for a, b in zip(h0, d))
    qc = sum(v * v for v in h0) - energy
    disc = qb * qb - 4 * qa * qc
    if disc < 0:
        raise ValueError("direct sound alone exceeds the energy")
    c = (-qb + math.sqrt(disc)) / (2 * qa)
    h = [a + c * b for a, b in zip(h0, d)]
    h[peak_tap] = peak
    return h


def round12(v):
    return float("%.12g" % v)


def synthesise(cab, rate, figures):
    peak_tap, peak, energy = figures
    direct, onset = direct_part(cab, rate, peak_tap)
    tail = tail_part(cab, rate, onset)
    return [round12(v) for v in fit(direct, tail, peak_tap, peak, energy)]


# --- checks ---------------------------------------------------------------------------------------

def response(h, f, rate):
    w = 2 * math.pi * f / rate
    re = sum(v * math.cos(w * n) for n, v in enumerate(h))
    im = sum(v * math.sin(w * n) for n, v in enumerate(h))
    return math.hypot(re, im)


def band_max(h, lo, hi, rate, steps=12):
    return max(response(h, lo * (hi / lo) ** (k / steps), rate) for k in range(steps + 1))


def check(name, h, rate, figures):
    peak_tap, peak, energy = figures
    errors = []

    def expect(cond, what):
        if not cond:
            errors.append("%s at %d Hz: %s" % (name, rate, what))

    top = max(range(TAPS), key=lambda n: abs(h[n]))
    expect(len(h) == TAPS, "length %d" % len(h))
    expect(top == peak_tap, "largest tap at %d" % top)
    expect(abs(abs(h[peak_tap]) - peak) <= PEAK_TOLERANCE, "peak value %r" % h[peak_tap])
    expect(all(abs(v) < peak for n, v in enumerate(h) if n != peak_tap), "a tap as large as peak")
    expect(abs(sum(v * v for v in h) - energy) <= ENERGY_TOLERANCE, "sum of squares")
    expect(h[0] != 0 and h[-1] != 0, "first or last tap is zero")
    # Character: almost nothing at DC, a low-end bump, presence, a steep top roll-off.
    presence = band_max(h, 1000, 4000, rate)
    expect(response(h, 0, rate) < 0.1 * presence, "DC is not suppressed")
    expect(band_max(h, 70, 130, rate, 6) > 2 * response(h, 25, rate), "no low-end resonance")
    expect(presence > band_max(h, 250, 600, rate, 6), "no presence peak")
    expect(response(h, 12000, rate) < 0.1 * presence, "top not rolled off")
    return errors


def build():
    tables = [None] * TABLE_COUNT
    errors = []
    for c, (cab, (low, high)) in enumerate(zip(CABINETS, FIGURES)):
        for table, rate, figures in ((17 - 2 * c, LOW_RATE, low), (16 - 2 * c, HIGH_RATE, high)):
            try:
                h = synthesise(cab, rate, figures)
            except ValueError as e:
                errors.append(str(e))
                continue
            errors += check(cab["name"], h, rate, figures)
            tables[table] = h
    tables[18] = [0.0] * TAPS
    return tables, errors


# --- output ---------------------------------------------------------------------------------------

def emit(tables, command):
    out = [
        "// Generated by tools/make_cabinet_irs.py: do not edit by hand.",
        "// Command: " + command,
        '#include "amp/cabinet_tables.h"',
        "",
        "namespace CabinetTables",
        "{",
        "",
        "const double kTables[kTableCount][kTaps] = {",
    ]
    for k, h in enumerate(tables):
        out.append("    // table %d" % k)
        if k == 18:
            out.append("    {},")
            continue
        out.append("    {")
        line = ""
        for v in h:
            piece = ("%.12g" % v) + ","
            if len(line) + len(piece) + 1 > 92:
                out.append("        " + line)
                line = ""
            line += (" " if line else "") + piece
        out.append("        " + line)
        out.append("    },")
    out += ["};", "", "} // namespace CabinetTables", ""]
    return "\n".join(out)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_cabinet_irs.py <output.cpp>\n")
        return 2
    tables, errors = build()
    if errors:
        sys.stderr.write("\n".join(errors) + "\nnothing written\n")
        return 1
    with open(argv[1], "w", newline="\n") as f:
        f.write(emit(tables, "python3 tools/make_cabinet_irs.py " + argv[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
