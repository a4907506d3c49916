#!/usr/bin/env python3
"""Writes Morvane's icon set, logos and backdrops into resources/ as small SVG files.

One design system for every icon: a 24-unit grid (48 by 24 for switches), one 2-unit stroke,
round caps and joins, no fills except knobs and dots. Each glyph is drawn once and coloured per
variant: lit states in the accent green, idle states in the secondary grey (a mid grey where they
sit on a grey ground), and the pressed settings, save and collapse icons in light grey.

Only the SVG that the toolkit's parser draws faithfully is used: path (M L H V C S A Z), rect,
circle, line, g, use of a path, linear gradients in user space, and inherited presentation
attributes; no CSS, masks, filters or patterns.

Run `python3 tools/make_icons.py` and commit the regenerated files. Standard library only.
"""

import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESOURCES = os.path.join(ROOT, "resources")

GREEN = "#00ff94"
GREY = "#32373d"
LIGHT = "#EEEEEE"
# Idle icons that sit on a grey ground (the header strip, the end of the density pill, the flow
# switch's pill) would vanish in the secondary grey, so they take a mid grey that still reads as
# unlit.
MID = "#8b919a"
WHITE = "#ffffff"


def svg(width, height, colour, body, stroke_width=2):
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" width="%d" height="%d" '
            'fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round">\n'
            '%s\n%s\n</svg>\n') % (width, height, width, height, colour, stroke_width, frame(width, height), body)


def frame(width, height):
    # Invisible, but it makes the drawable's bounds the whole view box, so every icon is fitted by
    # its grid rather than by its ink and icons of one size line up.
    return '<rect width="%d" height="%d" fill="none" stroke="none"/>' % (width, height)


def dot(x, y, r, colour):
    return '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="none"/>' % (x, y, r, colour)


def path(d):
    return '<path d="%s"/>' % d


# --- Glyphs on the 24-unit grid; each takes the colour (for the few filled parts) -------------

def metronome(c):
    return "\n".join([path("M6.5 20.5L9.5 3.5h5l3 17z"), path("M12 16l5-9.5"), dot(17, 6.5, 1.8, c),
                      path("M8.5 13h3")])


def gear(c):
    # A cog: eight teeth on a ring, a round hub.
    import math
    points = []
    for k in range(8):
        a = math.radians(k * 45)
        for da, r in ((-15, 7.0), (-9, 9.5), (9, 9.5), (15, 7.0)):
            points.append((12 + r * math.cos(a + math.radians(da)), 12 + r * math.sin(a + math.radians(da))))
    d = "M" + "L".join("%.2f %.2f" % p for p in points) + "Z"
    return "\n".join([path(d), '<circle cx="12" cy="12" r="3"/>'])


def floppy(c):
    return "\n".join([path("M4.5 4.5h11l4 4v11h-15z"), path("M8 4.5v4.5h6.5V4.5"), path("M8 19.5v-5.5h8v5.5")])


def collapse(c):
    return path("M4 14h6v6M20 10h-6V4M10 14l-6 6M14 10l6-6")


def seq_left(c):
    return path("M4 5v14M20 12H8.5M13.5 7l-5 5 5 5")


def seq_right(c):
    return path("M20 5v14M4 12h11.5M10.5 7l5 5-5 5")


def key(c):
    return "\n".join(['<circle cx="8" cy="16" r="4"/>', path("M11 13l9-9M16.5 7.5l2.5 2.5M14 10l2 2")])


def forward(c):
    return path("M4 12h15M13 6l6 6-6 6")


def backward(c):
    return path("M20 12H5M11 6l-6 6 6 6")


def pingpong(c):
    return path("M3.5 12h17M7.5 8l-4 4 4 4M16.5 8l4 4-4 4")


def reset(c):
    return path("M19.5 13A7.5 7.5 0 1 1 17.3 6.7M19.5 3.5v5h-5")


def reset_dots(c):
    return "\n".join([path("M6 10.5A6.5 6.5 0 0 1 17.5 7M18 3v4.5h-4.5")]
                     + [dot(x, 18, 1.6, c) for x in (4.5, 9.5, 14.5, 19.5)])


def droplet(c):
    return "\n".join([path("M12 3c3 4 6.5 7.5 6.5 11.5a6.5 6.5 0 0 1-13 0C5.5 10.5 9 7 12 3z"),
                      path("M9 15a3 3 0 0 0 3 3")])


def infinity(c):
    return path("M12 12C10 9 8.5 8 6.5 8a4 4 0 0 0 0 8c2 0 3.5-1 5.5-4s3.5-4 5.5-4a4 4 0 0 1 0 8c-2 0-3.5-1-5.5-4z")


def chevron_left(c):
    return path("M15 5l-7 7 7 7")


def chevron_right(c):
    return path("M9 5l7 7-7 7")


def chevron_down(c):
    return path("M5 9l7 7 7-7")


def chevron_up(c):
    return path("M5 15l7-7 7 7")


DENSITY_XS = (4, 9, 13, 16, 18.5, 20.5)


def density(c):
    return path("".join("M%s 19V7" % x for x in DENSITY_XS))


def reset_density(c):
    return path("M6 10.5A6.5 6.5 0 0 1 17.5 7M18 3v4.5h-4.5M5 20v-5M10 20v-5M15 20v-5M20 20v-5")


def switch(on):
    def body(c):
        knob = dot(36, 12, 5, c) if on else dot(12, 12, 5, c)
        return "\n".join(['<rect x="2" y="3" width="44" height="18" rx="9"/>', knob])
    return body


def swap(c):
    return path("M4 8h15M15.5 4.5L19 8l-3.5 3.5M20 16H5M8.5 12.5L5 16l3.5 3.5")


def smooth(c):
    return path("M3 17h3c4.5 0 5.5-10 10-10h5")


def graph(nodes, edges):
    def body(c):
        lines = "".join("M%s %sL%s %s" % (nodes[a] + nodes[b]) for a, b in edges)
        return "\n".join([path(lines)] + [dot(x, y, 2.4, c) for x, y in nodes])
    return body


complexity_one = graph([(5, 17), (19, 7)], [(0, 1)])
complexity_two = graph([(4.5, 18), (12, 5), (19.5, 16)], [(0, 1), (1, 2), (0, 2)])
complexity_three = graph([(5, 5), (19, 5), (19, 19), (5, 19)], [(0, 1), (1, 2), (2, 3), (3, 0), (0, 2)])


def presets_grid(c):
    return "\n".join('<rect x="%s" y="%s" width="7" height="7" rx="2"/>' % (x, y)
                     for x, y in ((4, 4), (13, 4), (4, 13), (13, 13)))


def pulse_wave(c):
    return path("M2.5 16h4V8h5.5v8h5.5V8h4")


def sine_wave(c):
    return path("M2.5 12c2.4-6.5 7.1-6.5 9.5 0s7.1 6.5 9.5 0")


def undo(c):
    return path("M9 13.5L4.5 9 9 4.5M4.5 9H14a5.5 5.5 0 0 1 0 11h-3.5")


def redo(c):
    return path("M15 13.5L19.5 9 15 4.5M19.5 9H10a5.5 5.5 0 0 0 0 11h3.5")


def bin_(c):
    return path("M4 7h16M9.5 7V4h5v3M6.5 7l1 13h9l1-13M10.5 11v5.5M13.5 11v5.5")


def cross(c):
    return path("M6.5 6.5l11 11M17.5 6.5l-11 11")


def play(c):
    return path("M8 5.5v13l10.5-6.5z")


def stop(c):
    return '<rect x="6.5" y="6.5" width="11" height="11" rx="2"/>'


def midi(c):
    import math
    pins = [dot(round(12 + 5 * math.cos(a), 2), round(12 - 5 * math.sin(a), 2), 1.3, c)
            for a in [math.pi * k / 4 for k in (0, 1, 2, 3, 4)]]
    return "\n".join(['<circle cx="12" cy="12" r="9"/>', path("M10.5 20.5v-2h3v2")] + pins)


def grow(c):
    return path("M4.5 20v-4M9.5 20v-8M14.5 20v-12M19.5 4v5M17 6.5h5")


def disintegrate(c):
    return "\n".join([path("M4.5 20V8M9.5 20v-8M14.5 20v-4")]
                     + [dot(x, y, 1.3, c) for x, y in ((19, 6), (20.5, 11.5), (17.5, 13), (19.5, 17.5))])


def pencil(c):
    return path("M4.5 19.5l1-4.5L16 4.5l3.5 3.5L9 18.5zM14 6.5l3.5 3.5")


def copy_seq(c):
    return "\n".join(['<rect x="8.5" y="8.5" width="11" height="11" rx="2"/>', path("M5 15.5V6.5a2 2 0 0 1 2-2h8.5")])


def page_left(c):
    return "\n".join(['<circle cx="12" cy="12" r="9.5"/>', path("M13.5 7.5L9 12l4.5 4.5")])


def page_right(c):
    return "\n".join(['<circle cx="12" cy="12" r="9.5"/>', path("M10.5 7.5L15 12l-4.5 4.5")])


# --- Icons: (file stem, glyph, colour, width, height) ------------------------------------------

def pair(off_stem, on_stem, glyph, on_colour=GREEN, width=24, height=24, off_colour=GREY):
    return [(off_stem, glyph, off_colour, width, height), (on_stem, glyph, on_colour, width, height)]


ICONS = (
    [("metronome", metronome, GREEN, 24, 24)]
    + pair("settings", "settingsdown", gear, LIGHT, off_colour=MID)
    + pair("save", "savedown", floppy, LIGHT, off_colour=MID)
    + pair("collapseinactive", "collapseactive", collapse, LIGHT, off_colour=MID)
    + pair("SEQLEFTOFF", "SEQLEFTON", seq_left)
    + pair("SEQRIGHTOFF", "SEQRIGHTON", seq_right)
    + pair("Key_off", "Key_on", key)
    + pair("forward_Arrow_off", "forward_Arrow_on", forward)
    + pair("pingpong_off", "pingpong_on", pingpong)
    + pair("Backwards_ArrowOFF", "Backwards_ArrowON", backward)
    + pair("RESETOFF", "RESETON", reset)
    + pair("ResetDotsOff", "ResetDotsON", reset_dots)
    + [("WETICON", droplet, GREEN, 24, 24)]
    + pair("Infinity_Off", "Infinity_On", infinity)
    + pair("LeftArrow_OFF", "LeftArrow_ON", chevron_left)
    + pair("RightArrow_OFF", "RightArrow_ON", chevron_right)
    + pair("ResetDensityOff", "ResetDensityOn", reset_density, off_colour=MID)
    + [("byPassSwitchOFF", switch(False), GREY, 48, 24), ("byPassSwitchON", switch(True), GREEN, 48, 24)]
    + pair("AcrossByPassOff", "AcrossByPassOn", swap)
    + [("downArrow", chevron_down, GREEN, 24, 24), ("upArrow", chevron_up, GREEN, 24, 24)]
    + [("smoothIcon", smooth, GREEN, 24, 24)]
    + pair("complexityOneOff", "complexityOne", complexity_one)
    + pair("complexityTwoOff", "complexityTwo", complexity_two)
    + pair("complexityThreeOff", "complexityThree", complexity_three)
    + pair("FactoryPresetsOff", "FactoryPresets", presets_grid)
    + pair("Flow_Pulse_waveOff", "Flow_Pulse_wave", pulse_wave, off_colour=MID)
    + pair("Flow_Sine_WaveOff", "Flow_Sine_Wave", sine_wave, off_colour=MID)
    + [("flowSwitchOFF", switch(False), MID, 48, 24), ("flowSwitchON", switch(True), GREEN, 48, 24)]
    + pair("denstiyIcon", "denstiyIconOn", density)
    + pair("undoOff", "undoOn", undo, off_colour=MID)
    + pair("redoOff", "redoOn", redo, off_colour=MID)
    + pair("remove", "removedown", bin_)
    + pair("close", "closeDown", cross)
    + [("removemapping", cross, LIGHT, 24, 24)]
    + [("PlayV2", play, GREEN, 24, 24), ("StopV2", stop, GREEN, 24, 24)]
    + pair("midiIcon_Off", "midiIcon_On", midi)
    + pair("Grow_Off", "Grow_On", grow)
    + pair("Dis_Off", "Dis_On", disintegrate)
    + pair("pencil_Off", "pencil_On", pencil)
    + pair("copy_sequence", "copy_sequence_pressed", copy_seq)
    + pair("LeftArrowPage_OFF", "LeftArrowPage_ON", page_left)
    + pair("RightArrowPage_OFF", "RightArrowPage_ON", page_right)
)


# --- Wordmarks: geometric stroke letters, drawn with the icons' round caps and joins ----------

def product_logo():
    # "MORVANE", letters 120 units high, one 16-unit stroke; the O is the accent: an open gate.
    # The header draws the view box centred on a box that reaches well below its own bottom edge,
    # so only about the top 150 units show there: the ink starts near the very top (the stroke's
    # half width above the letters, and two units for the round joins of the sharp corners) and
    # leaves the lower part of the view box empty.
    top, bottom = 10, 130
    widths = {"M": 100, "O": 120, "R": 82, "V": 100, "A": 100, "N": 88, "E": 72}
    gap = 20
    total = sum(widths.values()) + gap * 6
    x = (812 - total) / 2
    letters, accent = [], ""
    for ch in "MORVANE":
        w = widths[ch]
        if ch == "M":
            letters.append("M%g %dV%dL%g %dL%g %dV%d" % (x, bottom, top, x + w / 2, top + 74, x + w, top, bottom))
        elif ch == "O":
            accent = '<circle cx="%g" cy="%g" r="%g" stroke="%s"/>' % (x + w / 2, (top + bottom) / 2, (bottom - top) / 2, GREEN)
            # Inside the O, one open gate: a single pulse.
            accent += ('<path d="M%g %gh12v-24h22v24h12" stroke="%s" stroke-width="9"/>'
                       % (x + w / 2 - 23, (top + bottom) / 2 + 12, GREEN))
        elif ch == "R":
            letters.append("M%g %dV%dH%gA31 31 0 0 1 %g %dH%gM%g %dL%g %d"
                           % (x, bottom, top, x + w - 31, x + w - 31, top + 62, x, x + w - 36, top + 62, x + w, bottom))
        elif ch == "V":
            letters.append("M%g %dL%g %dL%g %d" % (x, top, x + w / 2, bottom, x + w, top))
        elif ch == "A":
            letters.append("M%g %dL%g %dL%g %dM%g %dH%g" % (x, bottom, x + w / 2, top, x + w, bottom, x + 22, bottom - 40, x + w - 22))
        elif ch == "N":
            letters.append("M%g %dV%dL%g %dV%d" % (x, bottom, top, x + w, bottom, top))
        elif ch == "E":
            letters.append("M%g %dH%gV%dH%gM%g %dH%g" % (x + w, top, x, bottom, x + w, x, (top + bottom) // 2, x + w - 12))
        x += w + gap
    body = '<path d="%s"/>\n%s' % ("".join(letters), accent)
    return svg(812, 195, WHITE, body, 16)


def maker_logo():
    # A kestrel's wingbeat as one wave over the maker's name in small stroke capitals.
    wave = '<path d="M70 92c30 0 40-52 65-52s35 52 65 52 40-52 65-52 35 52 65 52" stroke="%s" stroke-width="10"/>' % GREEN
    top, bottom = 132, 168
    h = bottom - top
    widths = {"K": 24, "E": 20, "S": 24, "T": 26, "R": 24, "L": 20, "W": 36, "A": 28, "V": 28}
    text = "KESTRELWAVE"
    gap = 9
    total = sum(widths[ch] for ch in text) + gap * (len(text) - 1)
    x = (400 - total) / 2
    d = []
    for ch in text:
        w = widths[ch]
        if ch == "K":
            d.append("M%g %dV%dM%g %dL%g %dL%g %d" % (x, top, bottom, x + w, top, x + 2, top + h * 0.55, x + w, bottom))
        elif ch == "E":
            d.append("M%g %dH%gV%dH%gM%g %gH%g" % (x + w, top, x, bottom, x + w, x, top + h / 2, x + w - 4))
        elif ch == "S":
            d.append("M%g %dC%g %d %g %d %g %gS%g %g %g %gS%g %d %g %g"
                     % (x + w - 1, top + 6, x + w - 5, top - 1, x + 1, top - 1, x + 1, top + 9,
                        x + w, top + 15, x + w, top + 26, x + 1, bottom + 1, x, bottom - 6))
        elif ch == "T":
            d.append("M%g %dH%gM%g %dV%d" % (x, top, x + w, x + w / 2, top, bottom))
        elif ch == "R":
            d.append("M%g %dV%dH%gA9.5 9.5 0 0 1 %g %dH%gM%g %dL%g %d"
                     % (x, bottom, top, x + w - 10, x + w - 10, top + 19, x, x + w - 10, top + 19, x + w, bottom))
        elif ch == "L":
            d.append("M%g %dV%dH%g" % (x, top, bottom, x + w))
        elif ch == "W":
            d.append("M%g %dL%g %dL%g %dL%g %dL%g %d" % (x, top, x + w * 0.25, bottom, x + w / 2, top + 12, x + w * 0.75, bottom, x + w, top))
        elif ch == "A":
            d.append("M%g %dL%g %dL%g %dM%g %dH%g" % (x, bottom, x + w / 2, top, x + w, bottom, x + 7, top + 25, x + w - 7))
        elif ch == "V":
            d.append("M%g %dL%g %dL%g %d" % (x, top, x + w / 2, bottom, x + w, top))
        x += w + gap
    body = wave + '\n<path d="%s"/>' % "".join(d)
    return svg(400, 200, WHITE, body, 5)


# --- Backdrops ----------------------------------------------------------------------------------

def dots_pattern():
    # One row of dots, repeated by reference: the whole backdrop stays a couple of kilobytes.
    w, h, step, r = 2003, 231, 22, 2.2
    cols = int((w - step) // step) + 1
    rows = int((h - step) // step) + 1
    x0 = (w - (cols - 1) * step) / 2
    y0 = (h - (rows - 1) * step) / 2
    row = "".join("M%g %ga%g %g 0 1 0 %g 0a%g %g 0 1 0 -%g 0" % (x0 + i * step - r, y0, r, r, 2 * r, r, r, 2 * r)
                  for i in range(cols))
    uses = "\n".join('<use xlink:href="#row" transform="translate(0 %d)"/>' % (j * step) for j in range(1, rows))
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'viewBox="0 0 %d %d" width="%d" height="%d">\n'
            '%s\n<g fill="%s" fill-opacity="0.75" stroke="none">\n<path id="row" d="%s"/>\n%s\n</g>\n</svg>\n'
            % (w, h, w, h, frame(w, h), GREY, row, uses))


def glass_reflection():
    # A soft diagonal sheen, brightest at its upper edge, fading out downwards.
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 2048 1536" width="2048" height="1536">\n'
            + frame(2048, 1536) + '\n'
            '<defs>\n'
            '<linearGradient id="sheen" gradientUnits="userSpaceOnUse" x1="0" y1="300" x2="0" y2="1536">\n'
            '<stop offset="0" stop-color="#ffffff" stop-opacity="0.12"/>\n'
            '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/>\n'
            '</linearGradient>\n'
            '</defs>\n'
            '<path d="M0 520C600 380 1300 330 2048 300V1536H0z" fill="url(#sheen)"/>\n'
            '</svg>\n')


def write(stem, text):
    with open(os.path.join(RESOURCES, stem + ".svg"), "w", newline="\n") as f:
        f.write(text)


def main():
    for stem, glyph, colour, width, height in ICONS:
        write(stem, svg(width, height, colour, glyph(colour)))
    write("logo", product_logo())
    write("KestrelwaveLogo", maker_logo())
    write("DotsPattern", dots_pattern())
    write("glassReflectionM", glass_reflection())


if __name__ == "__main__":
    main()
