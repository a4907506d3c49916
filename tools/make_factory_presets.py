#!/usr/bin/env python3
"""Writes Morvane's 40 factory presets and their pictures.

Output (both compiled into every deliverable):
  resources/GATE_FACTORY_PRESETS.xml   the presets, root "PRESETS", one child per preset
  resources/preset_01.svg .. preset_40.svg   one picture per preset, drawn from its own steps

The patterns are made here and nowhere else, so a picture can never disagree with the gate it
shows. Edit a pattern below, run `python3 tools/make_factory_presets.py` from anywhere and commit
the regenerated files. Standard library only.

The presets are applied by position, and the loader reads the settings straight from the
attributes, so the per-preset settings table and the fixed values below must stay as they are;
only the step levels and densities are free to change.
"""

import math
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESOURCES = os.path.join(ROOT, "resources")

STEPS = 64        # steps per sequence
LOOP = 32         # every factory preset plays steps 0..31: two bars of sixteenths
BAR = 16

# (element name, densityCounterAtt, flowModeAtt, dryWetAtt, SplitActiveButtonAtt).
# The dry/wet texts are the exact decimal forms the presets have always carried.
SETTINGS = [
    ("PRESET_001", 0, 1, "1.0", 1),
    ("PRESET_002", 0, 1, "1.0", 1),
    ("PRESET_003", 0, 1, "1.0", 1),
    ("PRESET_004", 0, 1, "1.0", 0),
    ("PRESET_005", 0, 1, "1.0", 0),
    ("PRESET_006", 0, 1, "1.0", 0),
    ("PRESET_007", 0, 0, "1.0", 0),
    ("PRESET_008", 0, 0, "1.0", 0),
    ("PRESET_009", 0, 0, "1.0", 1),
    ("PRESET_010", 0, 0, "1.0", 1),
    ("PRESET_011", 0, 1, "1.0", 1),
    ("PRESET_012", 0, 1, "1.0", 1),
    ("PRESET_013", 3, 1, "1.0", 0),
    ("PRESET_014", 3, 1, "0.85999995470047", 0),
    ("PRESET_015", 0, 0, "0.9099999666213989", 1),
    ("PRESET_016", 0, 0, "0.9099999666213989", 1),
    ("PRESET_017", 0, 0, "0.9099999666213989", 1),
    ("PRESET_018", 0, 1, "0.85999995470047", 0),
    ("PRESET_019", 0, 1, "0.85999995470047", 1),
    ("PRESET_020", 4, 0, "1.0", 1),
    ("PRESET_021", 0, 1, "0.85999995470047", 1),
    ("PRESET_022", 0, 0, "1.0", 1),
    ("PRESET_023", 0, 0, "1.0", 1),
    ("PRESET_024", 0, 1, "1.0", 1),
    ("PRESET_025", 0, 1, "1.0", 1),
    ("PRESET_26", 0, 1, "1.0", 1),
    ("PRESET_27", 3, 0, "1.0", 1),
    ("PRESET_28", 3, 0, "1.0", 1),
    ("PRESET_29", 3, 0, "1.0", 0),
    ("PRESET_30", 3, 0, "1.0", 0),
    ("PRESET_31", 3, 0, "1.0", 1),
    ("PRESET_32", 3, 0, "1.0", 1),
    ("PRESET_33", 0, 0, "1.0", 0),
    ("PRESET_34", 3, 0, "0.6599999666213989", 0),
    ("PRESET_35", 3, 0, "1.0", 1),
    ("PRESET_36", 4, 0, "0.7599999904632568", 0),
    ("PRESET_37", 4, 1, "0.85999995470047", 0),
    ("PRESET_38", 0, 1, "0.85999995470047", 0),
    ("PRESET_39", 0, 0, "1.0", 1),
    ("PRESET_40", 6, 1, "0.9099999666213989", 1),
]

# Presets from this position on carry the disintegration keys (and list stereo mode first).
FIRST_WITH_DISINTEGRATION = 25


# ---------------------------------------------------------------------------------------------
# Pattern helpers. A lane is a list of LOOP (level, density) pairs; density 1 holds the level for
# the whole step, 2..4 cut the step into 1..3 parts that are each open for their first half.

def lane(levels, densities=None):
    densities = densities or [1] * len(levels)
    assert len(levels) == LOOP and len(densities) == LOOP
    return [(max(0.0, min(1.0, round(l, 2))), d) for l, d in zip(levels, densities)]


def hits(positions, level=1.0, length=1, period=BAR, rest=0.0):
    """Gates of `length` steps starting at each position (within every period)."""
    out = [rest] * LOOP
    for base in range(0, LOOP, period):
        for p in positions:
            for k in range(length):
                s = base + p + k
                if s < LOOP and s < base + period:
                    out[s] = level
    return out


def every(period, length=1, offset=0, level=1.0):
    return [level if (s - offset) % period < length else 0.0 for s in range(LOOP)]


def ramp(period, up=True, lo=0.0, hi=1.0, offset=0):
    out = []
    for s in range(LOOP):
        t = ((s - offset) % period) / max(1, period - 1)
        out.append(lo + (hi - lo) * (t if up else 1.0 - t))
    return out


def accent(levels, strong, weak):
    """Scales on-steps: full level on strong beats, `weak` elsewhere."""
    return [l * (1.0 if s % 4 == 0 else weak) if l > 0 else 0.0 for s, l in enumerate(levels)] \
        if strong else levels


def euclid(pulses, steps, rotate=0):
    pattern = [1 if (i * pulses) % steps < pulses else 0 for i in range(steps)]
    pattern = pattern[-rotate:] + pattern[:-rotate] if rotate else pattern
    return [float(pattern[s % steps]) for s in range(LOOP)]


def dens(pairs, default=1):
    """A density list from {step: density}, repeated every bar unless a step is past the bar."""
    out = [default] * LOOP
    for s, d in pairs.items():
        out[s] = d
    return out


def both_bars(first_bar):
    return list(first_bar) + list(first_bar)


def mirror(levels):
    """The gaps of a gate pattern as a gate of their own: the other side of a ping-pong."""
    return [1.0 if l == 0 else 0.0 for l in levels]


def shift(levels, n):
    return levels[-n:] + levels[:-n]


def sine(period, phase=0.0, lo=0.0, hi=1.0):
    return [lo + (hi - lo) * (0.5 + 0.5 * math.cos(2 * math.pi * (s / period + phase))) for s in range(LOOP)]


# ---------------------------------------------------------------------------------------------
# The 40 patterns, as (left or mono lane, right lane or None for mono presets).

def patterns():
    rng = random.Random(1132)
    p = []

    # 1: eighth-note ping-pong
    left = every(4, 2)
    p.append((lane(left), lane(shift(left, 2))))

    # 2: sixteenth ping-pong, accented on the beat
    left = [1.0 if s % 2 == 0 else 0.0 for s in range(LOOP)]
    p.append((lane(accent(left, True, 0.75)), lane(accent(shift(left, 1), True, 0.75))))

    # 3: dotted-eighth ping-pong (3+3+3+3+4 in each bar)
    left = hits([0, 6, 12], length=2)
    right = hits([3, 9], length=2)
    p.append((lane(left), lane(right)))

    # 4: straight eighths
    p.append((lane(every(2, 1)), None))

    # 5: quarter chops, three quarters open
    p.append((lane(every(4, 3)), None))

    # 6: dotted eighths
    p.append((lane(hits([0, 3, 6, 9, 12], length=2)), None))

    # 7: tresillo (3+3+2), a triplet feel over straight time
    p.append((lane([float(v) for v in both_bars([1, 1, 0, 1, 1, 0, 1, 0] * 2)]), None))

    # 8: long-short shuffle, two open and one closed
    levels = [(1.0 if s % 3 == 0 else 0.7) if s % 3 != 2 else 0.0 for s in range(LOOP)]
    p.append((lane(levels), None))

    # 9: opposed ramps: left swells while right fades, every half bar
    p.append((lane(ramp(8, True, 0.1)), lane(ramp(8, False, 0.1))))

    # 10: beat decays trading sides
    left = [l if (s // 4) % 2 == 0 else 0.0 for s, l in enumerate(ramp(4, False, 0.25))]
    p.append((lane(left), lane(shift(left, 4))))

    # 11: pulses: quarters left, off-beat eighths right
    p.append((lane(every(4, 1)), lane(every(4, 1, 2, 0.85))))

    # 12: the first-open pattern: a rolling stereo groove that sounds good on anything
    left = both_bars([1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1])
    left = [float(v) * (1.0 if s % 4 == 0 else 0.8) for s, v in enumerate(left)]
    right = both_bars([0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1])
    right = [float(v) * (1.0 if s % 4 == 2 else 0.8) for s, v in enumerate(right)]
    p.append((lane(left), lane(right)))

    # 13: sixteenth gate that stutters into each beat
    levels = every(2, 1)
    for s in range(3, LOOP, 4):
        levels[s] = 0.8
    p.append((lane(levels, dens({s: 3 for s in range(3, LOOP, 4)})), None))

    # 14: syncopated stabs with a roll at the end of each bar
    levels = hits([0, 3, 6, 10, 13, 14, 15])
    p.append((lane(levels, dens({14: 3, 15: 4, 30: 3, 31: 4})), None))

    # 15: son clave against its answer
    left = hits([0, 3, 6, 10, 12], period=16)
    p.append((lane(left), lane(hits([2, 8, 14], level=0.8))))

    # 16: rumba clave ping-pong
    left = hits([0, 3, 7, 10, 12], length=1)
    p.append((lane(left), lane(shift(left, 2))))

    # 17: bossa pulse, left holds, right answers
    left = hits([0, 3, 6, 10, 13], length=2, level=0.9)
    p.append((lane(left), lane(mirror(left))))

    # 18: one-bar swell
    p.append((lane(ramp(16, True, 0.0)), None))

    # 19: decays on the beats, left on 1 and 3, right on 2 and 4
    decay = ramp(4, False, 0.0)
    left = [l if (s // 4) % 2 == 0 else 0.0 for s, l in enumerate(decay)]
    p.append((lane(left), lane(shift(left, 4))))

    # 20: triplet stutters bouncing between sides
    left = hits([0, 6, 12], length=1)
    right = hits([3, 9, 14], length=1)
    p.append((lane(left, dens({s: 4 for s in range(LOOP) if left[s] > 0})),
              lane(right, dens({s: 4 for s in range(LOOP) if right[s] > 0}))))

    # 21: half-time: two beats left, two beats right
    left = every(16, 6)
    p.append((lane(left), lane(shift(left, 8))))

    # 22: pump: every beat ducks and swells back
    pump = ramp(4, True, 0.15)
    p.append((lane(pump), lane(shift(pump, 2))))

    # 23: three-step ping-pong drifting against the bar
    p.append((lane(every(6, 1)), lane(every(6, 1, 3))))

    # 24: irregular shapes
    left = [round(rng.choice([0.0, 0.0, 0.4, 0.7, 1.0]), 2) for _ in range(BAR)]
    right = [round(rng.choice([0.0, 0.0, 0.5, 0.8, 1.0]), 2) for _ in range(BAR)]
    p.append((lane(both_bars(left)), lane(both_bars(right))))

    # 25: Euclidean five against seven
    p.append((lane(euclid(5, 16)), lane(euclid(7, 16, 2), None)))

    # 26: Euclidean three in eight, trading sides
    left = euclid(3, 8)
    p.append((lane(left), lane(shift(left, 4))))

    # 27: a roll that gets faster through the bar
    levels = [1.0 if s % 2 == 0 else 0.0 for s in range(LOOP)]
    d = [1 + min(3, (s % BAR) // 4) for s in range(LOOP)]
    p.append((lane(levels, d), lane(shift(levels, 1), shift(d, 1))))

    # 28: glitch: mixed densities scattered over a steady gate
    levels = every(2, 1)
    d = [rng.choice([1, 1, 2, 3, 4]) if levels[s] > 0 else 1 for s in range(LOOP)]
    p.append((lane(levels, d), lane(shift(levels, 1), shift(d, 3))))

    # 29: trance gate
    levels = both_bars([1, 0.5, 1, 1, 0.5, 1, 0.5, 1, 1, 0.5, 1, 1, 0.5, 1, 1, 0.5])
    p.append((lane(levels, dens({15: 2, 31: 3})), None))

    # 30: sidechain pump with a stutter before the downbeat
    pump = ramp(4, True, 0.1)
    p.append((lane(pump, dens({30: 3, 31: 4})), None))

    # 31: stereo stutter
    left = hits([0, 2, 4, 10, 12])
    right = hits([6, 8, 14])
    p.append((lane(left, dens({4: 3, 12: 4, 20: 3, 28: 4})), lane(right, dens({14: 3, 30: 4}))))

    # 32: triplet ping-pong on every beat
    left = every(8, 1)
    right = every(8, 1, 4)
    p.append((lane(left, [4] * LOOP), lane(right, [4] * LOOP)))

    # 33: dotted quarters
    p.append((lane([1.0 if s % 6 < 4 else 0.0 for s in range(LOOP)]), None))

    # 34: soft tremolo, one cycle per beat
    p.append((lane(sine(4, 0.0, 0.35, 1.0)), None))

    # 35: auto-pan: left and right follow opposed waves
    p.append((lane(sine(8, 0.0, 0.1, 1.0)), lane(sine(8, 0.5, 0.1, 1.0))))

    # 36: gate that breaks into stutters at the end of each bar
    levels = every(2, 1)
    p.append((lane(levels, dens({12: 2, 13: 3, 14: 4, 15: 4, 28: 2, 29: 3, 30: 4, 31: 4})), None))

    # 37: half notes with a roll into the next bar
    levels = hits([0, 8], length=6)
    levels[14] = levels[15] = levels[30] = levels[31] = 1.0
    p.append((lane(levels, dens({14: 3, 15: 4, 30: 3, 31: 4})), None))

    # 38: broken beat
    p.append((lane(both_bars([1, 0, 0.6, 1, 0, 1, 0, 0.6, 0, 1, 1, 0, 0.6, 0, 1, 0])), None))

    # 39: wide ping-pong, a beat each, longer on the downbeat
    left = hits([0, 8], length=3)
    right = hits([4, 12], length=2, level=0.85)
    p.append((lane(left), lane(right)))

    # 40: chaos: random levels and densities, different on each side
    left = [round(rng.uniform(0.2, 1.0), 2) if rng.random() < 0.7 else 0.0 for _ in range(LOOP)]
    right = [round(rng.uniform(0.2, 1.0), 2) if rng.random() < 0.7 else 0.0 for _ in range(LOOP)]
    p.append((lane(left, [rng.choice([1, 2, 3, 4]) for _ in range(LOOP)]),
              lane(right, [rng.choice([1, 2, 3, 4]) for _ in range(LOOP)])))

    assert len(p) == 40
    return p


# ---------------------------------------------------------------------------------------------
# XML in the toolkit's default text format: declaration, empty line, two-space indent, CR LF,
# attributes wrapped once a line's attributes pass 60 characters.

NL = "\r\n"
WRAP = 60


def fmt_double(v):
    text = repr(float(v))
    return text if ("." in text or "e" in text) else text + ".0"


def element_text(name, attributes, indent):
    out = " " * indent + "<" + name
    att_indent = indent + len(name) + 1
    line_len = 0
    for key, value in attributes:
        if line_len > WRAP:
            out += NL + " " * att_indent
            line_len = 0
        piece = ' %s="%s"' % (key, value)
        out += piece
        line_len += len(piece)
    return out + "/>"


def step_attributes(steps, index):
    atts = []
    for s in range(STEPS):
        level, density = steps[s % LOOP]
        atts.append(("SequencerSlidersTag%dIndex%d" % (s, index), fmt_double(level)))
        atts.append(("SequencerLockSlidersTag%dIndex%d" % (s, index), "0"))
        atts.append(("SequencerDensityTag%dIndex%d" % (s, index), str(density)))
    return atts


def preset_attributes(position, settings, left, right):
    name, density_counter, flow_mode, dry_wet, stereo = settings
    late = position >= FIRST_WITH_DISINTEGRATION
    atts = []
    if late:
        atts.append(("SplitActiveButtonAtt", str(stereo)))
    atts += step_attributes(left, 0)
    atts += [("sequencerStepsCounterAtt", str(LOOP)),
             ("loopStartTag", "0"),
             ("loopEndTag", str(LOOP - 1)),
             ("qunatizationAtt", "7"),
             ("motionAtt", "0"),
             ("InfinityButtonAtt", "0"),
             ("InfinityCounterAtt", "4"),
             ("shuffleAtt", "0.0"),
             ("densityCounterAtt", str(density_counter)),
             ("flowModeAtt", str(flow_mode)),
             ("complexModeAtt", "1")]
    if late:
        atts += [("disintegrationStateTag", "0"), ("flowModeTag", str(flow_mode))]
    atts += step_attributes(right if right is not None else left, 1)
    atts += [("smoothAtt", "0.5"), ("dryWetAtt", dry_wet), ("byPassAtt", "1")]
    if not late:
        atts.append(("SplitActiveButtonAtt", str(stereo)))
    atts.append(("quickCombo", "1"))
    return name, atts


def write_xml(all_patterns):
    text = '<?xml version="1.0" encoding="UTF-8"?>' + NL + NL + "<PRESETS>"
    for position, (settings, (left, right)) in enumerate(zip(SETTINGS, all_patterns)):
        name, atts = preset_attributes(position, settings, left, right)
        text += NL + element_text(name, atts, 2)
    text += NL + "</PRESETS>" + NL
    with open(os.path.join(RESOURCES, "GATE_FACTORY_PRESETS.xml"), "w", newline="") as f:
        f.write(text)


# ---------------------------------------------------------------------------------------------
# Pictures: 457 by 177 units. Each step is a bar as high as its level; a step cut by its density
# shows its open parts. Stereo presets show the left lane rising from the middle line and the
# right lane hanging from it; mono presets rise from the floor.

W, H = 457, 177
PAD_X, PAD_Y = 14, 14
GREEN = "#00ff94"
MINT = "#00ffbe"
GREY = "#32373d"


def n(v):
    text = "%.1f" % v
    return text[:-2] if text.endswith(".0") else text


def bar_path(steps, baseline, height, downwards):
    cell = (W - 2 * PAD_X) / LOOP
    gap = 2.0
    d = []
    for s, (level, density) in enumerate(steps):
        if level <= 0:
            continue
        h = max(2.0, height * level)
        x0 = PAD_X + s * cell + gap / 2
        width = cell - gap
        # A split step shows one sliver per open part; slivers are drawn a little wider than
        # the half part they stand for so that they stay visible at button size.
        parts = [(x0, width)] if density <= 1 else \
            [(x0 + k * width / (density - 1), max(2.5, 0.6 * width / (density - 1))) for k in range(density - 1)]
        for x, w in parts:
            y = baseline if downwards else baseline - h
            d.append("M%s %sh%sv%sh-%sz" % (n(x), n(y), n(w), n(h), n(w)))
    return "".join(d)


def picture(left, right):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" width="%d" height="%d">' % (W, H, W, H),
           # invisible: makes the drawable's bounds the whole view box
           '<rect width="%d" height="%d" fill="none" stroke="none"/>' % (W, H),
           '<rect x="1" y="1" width="%d" height="%d" rx="14" fill="#0a0b0b" stroke="%s" stroke-width="2"/>'
           % (W - 2, H - 2, GREY)]
    cell = (W - 2 * PAD_X) / LOOP
    beats = "".join("M%s %dv%d" % (n(PAD_X + b * 4 * cell), PAD_Y, H - 2 * PAD_Y) for b in range(1, LOOP // 4))
    out.append('<path d="%s" stroke="%s" stroke-width="1" fill="none"/>' % (beats, GREY))
    if right is None:
        out.append('<path d="%s" fill="%s"/>' % (bar_path(left, H - PAD_Y, H - 2 * PAD_Y, False), GREEN))
    else:
        mid = H / 2
        half = mid - PAD_Y - 2
        out.append('<path d="M%d %sh%d" stroke="%s" stroke-width="1" fill="none"/>' % (PAD_X, n(mid), W - 2 * PAD_X, GREY))
        out.append('<path d="%s" fill="%s"/>' % (bar_path(left, mid - 2, half, False), GREEN))
        out.append('<path d="%s" fill="%s"/>' % (bar_path(right, mid + 2, half, True), MINT))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def write_pictures(all_patterns):
    for position, (settings, (left, right)) in enumerate(zip(SETTINGS, all_patterns)):
        stereo = settings[4] == 1
        with open(os.path.join(RESOURCES, "preset_%02d.svg" % (position + 1)), "w", newline="\n") as f:
            f.write(picture(left, right if stereo else None))


def main():
    all_patterns = patterns()
    assert len(SETTINGS) == len(all_patterns) == 40
    for settings, (left, right) in zip(SETTINGS, all_patterns):
        assert (settings[4] == 1) == (right is not None), settings[0] + ": stereo presets need two lanes"
    write_xml(all_patterns)
    write_pictures(all_patterns)


if __name__ == "__main__":
    main()
