"""The editor's layout as data: what tools/make_uidesc.py turns into resources/ui/orvo.uidesc.

Change a row here and regenerate; never edit the XML by hand.

Pages are placed on a column grid: column c (fractions allowed) is centred at
    x = PAGE_CENTRE_X + COLUMN_PITCH * (c - 4.5),
so columns 0..9 span the faceplate and column 4.5 is the page's centre line; y is in pixels
from the top of the page. Every item is centred on its column.
"""

EDITOR_SIZE = (890, 564)
PAGE_SIZE = (890, 504)
STRIP_ORIGIN = (0, 500)
STRIP_SIZE = (890, 64)

PAGE_CENTRE_X = 445
COLUMN_PITCH = 82
# The faceplate inside the cabinet edge, the pinstripe and the corner screws of "container".
CONTENT_BOX = (30, 28, 860, 476)

# ---------------------------------------------------------------------------------------------
# Resources given as they are.

FONTS = [
    # name, font-name, size, bold, italic (None: not written)
    ("Microsoft Sans Serif", "Microsoft Sans Serif", 18, "true", None),
    ("Alex Brush 10 bold ", "Alex Brush", 10, "true", "false"),
    ("Alex Brush 20  ", "Alex Brush", 20, "false", "false"),
    ("Alex Brush 20 bold ", "Alex Brush", 20, "true", "false"),
]

COLORS = [
    ("kLightGreyCColor", "#c8c8c8ff"),
    ("kDarkGreyCColor", "#646464ff"),
    ("PanelGold", "#E2BE71ff"),
    ("OD", "#B2C929ff"),
    ("Olive Drab Light", "#897A1Bff"),
    ("ToneColor", "#BFDB30ff"),
    ("Orange", "#D96721ff"),
    ("OrangeGold", "#FFA921ff"),
    ("Navy", "#131C57ff"),
    ("PanelPaleGold", "#FFE997ff"),
    ("Brown", "#936429ff"),
    ("MGBrown", "#AA734Cff"),
    ("HGBrown", "#8E601Cff"),
    ("Dark Brown", "#3D2915ff"),
    ("Choc Brown", "#593629ff"),
    ("Medium Brown", "#7F5A22ff"),
    ("LabelColor", "#593629ff"),
    ("KnobValueColor", "#593629ff"),
    ("DropValueColor", "#FFFFFFff"),
    ("DropBackColor", "#593629ff"),
    ("DropFrameColor", "#646464ff"),
    ("KnobBackColor", "#BCC3B0ff"),
    ("Strip", "#1E292Bff"),
]

# Each gradient runs from one colour to the same colour, so it fills flat.
GRADIENTS = [
    ("kLightGreyCColor", "#c8c8c8ff"),
    ("kDarkGreyCColor", "#646464ff"),
    ("~ BlackCColor", "#000000ff"),
    ("DropFrameColor", "#646464ff"),
    ("~ WhiteCColor", "#FFFFFFff"),
    ("Strip", "#282828ff"),
    ("Choc Brown", "#593629ff"),
    ("Dark Brown", "#3D2915ff"),
    ("DropBackColor", "#593629ff"),
]

# Tags of the host's fixed parameters and of views this product does not place.
EXTRA_TAGS = (
    [("ASSIGNBUTTON_%d" % (i + 1), 32768 + i) for i in range(3)]
    + [("JOYSTICK_X", 32773), ("JOYSTICK_Y", 32774), ("JOYSTICK", 32775), ("TRACKPAD", 32776)]
    + [("TAB_CTRL_%d" % i, 65536 + i) for i in range(32)]
)

# Unnamed attribute set kept for the designer; read by no code.
DESIGN_ATTRIBUTES = [
    ("KnobAction", "2"),
    ("AppendUnits", "true"),
    ("TransparentEdits", "true"),
    ("default-blurb-color", "~ BlackCColor"),
    ("ORVOShowGrid", "false"),
    ("ORVOAutosize", "true"),
]

# ---------------------------------------------------------------------------------------------
# The Editor template and the bottom strip.

SWITCH_CONTROL = "VIEW"
ANIMATION_TIME = 120
# The page shown for each item of the "VIEW" list, in item order.
PAGE_FOR_VIEW = [
    "Main", "Aux Tremolo", "Aux Distortion", "Aux EQ5", "Aux Phazer", "Aux Flanger",
    "Aux Chorus", "Aux Vibrato", "Aux Bright", "Main", "Aux Delay", "Aux Delay", "Aux Reverb",
    "Aux Compress", "Aux Tremolo", "Aux Gains", "About",
]

SEGMENT_BUTTON = dict(origin=(40, 20), size=(811, 20), round_radius=4, frame_width=1)
STRIP_BUTTON_Y = 40
STRIP_BUTTON_SIZE = 16
# Effect on/off buttons, left to right, each under its effect's page selector segment.
STRIP_BUTTONS = [
    ("Power", 105, "red_invert"),
    ("Dist Off/On", 150, "red"),
    ("EQ5 OffOn", 200, "red"),
    ("Phaser OffOn", 245, "red"),
    ("Flanger OffOn", 295, "red"),
    ("ChorusOffOn", 342, "red"),
    ("Vibrato OffOn", 390, "red"),
    ("NormalBright", 439, "red"),
    ("VintMod", 485, "red"),
    ("DelayOffOn", 533, "red"),
    ("CabSw", 580, "red_invert"),
    ("Reverb Off/ON", 630, "red"),
    ("Compressor Off/On", 675, "red"),
    ("TremoloOffOn", 725, "red"),
]

# ---------------------------------------------------------------------------------------------
# Building blocks: (x, y, width, height) inside their group.

KNOB_GROUP_WIDTH = 75
GROUP_CAPTION = (0, 5, 75, 15)
GROUP_KNOB = (5, 10, 64, 64)  # 64 x 60 where a units edit sits under it
GROUP_EDIT = (0, 70, 75, 15)
MAIN_DROP = 11  # the Main page's groups show caption and knob lower and have no edit

SWITCH_BUTTONS = {"medtoggleswitch": 42, "bigtoggleswitch": 52, "pushbutton": 64}
SWITCH_CAPTION_GAP = 2
SWITCH_GROUP_WIDTH = 84  # room for "Signal Source" under a button

SLIDER_GROUP_SIZE = (75, 136)
SLIDER_CAPTION = (0, 3, 75, 15)
SLIDER = (30, 20, 19, 95)
SLIDER_EDIT = (0, 121, 75, 15)

MENU_HEIGHT = 20
MENU_WIDTHS = (40, 76)
AMP_SWITCH_SIZE = (92, 64)
AMP_SWITCH_POSITIONS = ["LG", "MG", "HG", "XG"]
METER = dict(tag="Comp", origin=(390, 310), size=(122, 65))
DIVIDER_SIZE = (100, 2)
HEADING_GAP = 8  # between a heading and the divider on either side

# ---------------------------------------------------------------------------------------------
# The pages. Items, each centred on its column:
#   knob(caption, tag, col, y, edit)  edit: "in" (under the knob), "out" (its own view under the
#                                     group), "none", "main" (Main page), "over" (caption only,
#                                     with the knob a view of its own placed over the group)
#   switch(caption, tag, bitmap, col, y)   caption None: the button alone
#   slider(tag, col, y)               caption = tag (the band's frequency)
#   menu(tag, width, col, y)
#   caption(text, col, y)             a page caption; tag: a units label bound to that control
#   heading(text, col, y)             a caption between two divider lines
#   underline(col, y), rule(col, y)   one divider line, two side by side


def knob(caption, tag, col, y, edit="in"):
    return dict(kind="knob", caption=caption, tag=tag, col=col, y=y, edit=edit)


def switch(caption, tag, bitmap, col, y):
    return dict(kind="switch", caption=caption, tag=tag, bitmap=bitmap, col=col, y=y)


def slider(tag, col, y):
    return dict(kind="slider", caption=tag, tag=tag, col=col, y=y)


def menu(tag, width, col, y, font_color="DropValueColor"):
    return dict(kind="menu", tag=tag, width=width, col=col, y=y, font_color=font_color)


def caption(text, col, y, tag=None, width=None, small=False):
    return dict(kind="caption", text=text, col=col, y=y, tag=tag, width=width, small=small)


def heading(text, col, y):
    return dict(kind="heading", text=text, col=col, y=y)


def underline(col, y):
    return dict(kind="divider", col=col, y=y, count=1)


def rule(col, y):
    return dict(kind="divider", col=col, y=y, count=2)


def amp_switch(tag, col, y):
    return dict(kind="amp_switch", tag=tag, col=col, y=y)


def meter():
    return dict(kind="meter")


def lfo_menus(lfo_tag, wide_tag, y):
    return [
        caption("LFO Waveform", 3.5, y), menu(lfo_tag, 50, 3.5, y + 22),
        caption("Wide Mode", 5.5, y), menu(wide_tag, 50, 5.5, y + 22),
    ]


HEAD = 130  # a page heading
ROW = 170  # the first row of groups under it
ROW2 = 290  # the second row (menus and their captions)

PAGES = [
    ("Main", "container", [
        knob("Input", "Trim", 1, 130, "main"),
        knob("Gain", "Gain", 2, 130, "main"),
        knob("OD", "Overdrive", 3, 130, "main"),
        knob("Bass", "Bass", 4, 130, "main"),
        knob("Treble", "Treble", 5, 130, "main"),
        knob("PA", "PA Push", 6, 130, "main"),
        knob("Volume", "Volume", 7, 130, "main"),
        knob("Width", "Width", 8, 130, "main"),
        caption("Routing", 2, 270),
        caption("Stereo", 2, 296),
        switch("Mono", "StereoMono", "medtoggleswitch", 2, 318),
        caption("Channel", 4.5, 270),
        amp_switch("AmpModel", 4.5, 316),
        caption("Quality", 7, 270),
        caption("Full", 7, 296),
        switch("Eco", "FullEco", "medtoggleswitch", 7, 318),
    ]),
    ("Aux Tremolo", "container", [
        caption("Tremolo Parameters", 2.5, HEAD),
        underline(2.5, HEAD + 24),
        knob("Mod Rate", "ModRate", 2, ROW),
        knob("Mod Depth", "ModDepth", 3, ROW),
        caption("LFO Waveform", 2.5, ROW2),
        menu("LFOWaveform", 64, 2.5, ROW2 + 22),
        caption("Width Parameters", 6.5, HEAD),
        underline(6.5, HEAD + 24),
        knob("Left Seq", "IntSeedL", 6, ROW),
        knob("Right Seq", "IntSeedR", 7, ROW, "out"),
        caption("Power", 6.5, ROW2),
        menu("Power", 70, 6.5, ROW2 + 22, font_color="~ GreenCColor"),
    ]),
    ("Aux Distortion", "container", [
        heading("Distortion", 4.5, HEAD),
        knob("Tone", "Dist Tone", 3.5, ROW),
        knob("Gain", "Dist Gain", 4.5, ROW),
        knob("Volume", "Dist Volume", 5.5, ROW),
        caption("Control Type", 4.5, ROW2),
        menu("Tone Type", 76, 4.5, ROW2 + 22),
    ]),
    ("Aux EQ5", "container", [
        heading("EQ5", 4.5, 140),
        slider("63", 1.75, 180),
        slider("216", 2.75, 180),
        slider("750", 3.75, 180),
        slider("2600", 4.75, 180),
        slider("9000", 5.75, 180),
        knob("Gain", "EQ5 Gain", 7.25, 184),
        menu("EQ5 Pre/Post", 50, 7.25, 286),
    ]),
    ("Aux Phazer", "container", [
        heading("Phaser", 4.5, HEAD),
        knob("Rate", "Phaser Rate", 2, ROW),
        knob("Depth", "Phaser Depth", 3, ROW),
        knob("Wet/Dry", "Phaser Wet/Dry", 4, ROW),
        knob("Feedback", "Phaser Intensity", 5, ROW),
        knob("Lower FMult", "Lower FMult", 6, ROW),
        knob("Spread", "Phaser Spread", 7, ROW),
    ] + lfo_menus("Phaser LFO Type", "Ph Wide Mode", ROW2)),
    ("Aux Flanger", "container", [
        heading("Flanger", 4.5, HEAD),
        knob("Rate", "Flanger Rate", 3, ROW),
        knob("Depth", "Flanger Depth", 4, ROW),
        knob("Feedback", "Flanger Feedback", 5, ROW),
        knob("Wet Delay", "Flanger Delay", 6, ROW),
    ] + lfo_menus("Flanger LFO Type", "Fl Wide Mode", ROW2)),
    ("Aux Chorus", "container", [
        heading("Chorus", 4.5, HEAD),
        knob(" Rate", "Chorus Rate", 2.5, ROW),
        knob("Depth", "Chorus Depth", 3.5, ROW),
        knob("Feedback", "Chorus Feedback", 4.5, ROW),
        knob("Wet Delay", "Chorus Delay", 5.5, ROW),
        knob("Wet Mix", "Ch Wet Dry Mix", 6.5, ROW),
    ] + lfo_menus("Chorus LFO Type", "Ch Wide Mode", ROW2)),
    ("Aux Vibrato", "container", [
        heading("Vibrato", 4.5, HEAD),
        knob("Rate", "Vibrato Rate", 4, ROW),
        knob("Depth", "Vibrato Depth", 5, ROW),
    ] + lfo_menus("Vibrato LFO Type", "Vi Wide Mode", ROW2)),
    ("Aux Bright", "container", [
        caption("Level", 4.5, 180),
        knob("Bright Ch", "Brightness", 4.5, 210, "none"),
    ]),
    ("Aux Delay", "container", [
        heading("Delay Parameters", 2, 100),
        knob("Delay", "Delay", 1, 134, "out"),
        knob("Feedback", "Feedback", 2, 134),
        knob("Wet Level", "WetLevel", 3, 134),
        heading("Tapped Delay", 7, 100),
        knob("TD Max", "TD Delay mSec", 6, 134),
        knob("TD Wet", "TD Wet", 7, 134),
        switch("TD On", "TD OffOn", "pushbutton", 8, 136),
        caption("Cab Volumes", 4.5, 280),
        menu("Cab", 56, 3.5, 336),
        knob("Left", "CabVolL", 4.5, 304, "none"),
        knob("Right", "CabVolR", 5.5, 304, "none"),
    ]),
    ("Aux Reverb", "container", [
        heading("Reverb", 4.5, HEAD + 40),
        knob("Reverb Time", "Reverb Time", 3.5, ROW + 40),
        knob("Wet Level", "Rev Wet Level", 4.5, ROW + 40),
        knob("Gain", "Rev Gain", 5.5, ROW + 40),
    ]),
    ("Aux Compress", "container", [
        heading("Compressor", 4.5, 40),
        knob("Sig Gain", "Det Gain", 1, 70),
        knob("Threshold", "Threshold", 2, 70),
        knob("Attack Time", "Attack Time", 3, 70),
        knob("Release Time", "Release Time", 4, 70),
        knob("Ratio", "Ratio", 5, 70),
        knob("OutputGain", "OutputGain", 6, 70),
        knob("Knee Width", "Knee Width", 7, 70),
        caption("Mode", 8.25, 88),
        menu("Processor", 70, 8.25, 110),
        rule(4.5, 168),
        switch("SigFilter On", "SC Filter Off/On", "pushbutton", 1.5, 190),
        knob("SigFilter Fc", "Critical Freq", 2.5, 186),
        knob("SigFilter Q", "Q", 3.5, 186),
        caption("1234.56", 5.4, 186, tag="Signal Source", small=True, width=75),
        switch("Signal Source", "Signal Source", "bigtoggleswitch", 5.4, 204),
        caption("(VST3 for SC)", 5.4, 277),
        caption("1234.56", 6.6, 186, tag="Time Constant", small=True, width=75),
        switch("Rise Time", "Time Constant", "bigtoggleswitch", 6.6, 204),
        meter(),
        caption("L", 4.5 - 0.6, 396),
        switch(None, "Comp Meter", "medtoggleswitch", 4.5 + 6 / 82, 386),
        caption("R", 4.5 + 0.75, 396),
    ]),
    ("Aux Gains", "container", [
        heading("Stage Gains", 4.5, 120),
        knob("LG1", "LG1", 2, 154, "none"),
        knob("LG2", "LG2", 3, 154, "over"),
        knob("MG1", "MG1", 5, 154, "none"),
        knob("MG2", "MG2", 6, 154, "none"),
        knob("MG3", "MG3", 7, 154, "none"),
        rule(4.5, 262),
        knob("HG1", "HG1", 1, 282, "none"),
        knob("HG2", "HG2", 2, 282, "none"),
        knob("HG3", "HG3", 3, 282, "none"),
        knob("XG1", "XG1", 5, 282, "none"),
        knob("XG2", "XG2", 6, 282, "none"),
        knob("XG3", "XG3", 7, 282, "none"),
        knob("XG4", "XG4", 8, 282, "none"),
    ]),
    ("About", "about", []),
]

# ---------------------------------------------------------------------------------------------
# Advance widths of DejaVu Sans (the editor's pinned face) for ASCII 32..126, in units of 1/2048
# em: the generator checks that every caption fits its view.
FONT_UNITS_PER_EM = 2048
FONT_ADVANCES = [
    651, 821, 942, 1716, 1303, 1946, 1597, 563, 799, 799, 1024, 1716, 651, 739, 651, 690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690, 690, 1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604, 604, 1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799, 690, 799, 1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721, 1300, 1298, 569, 569, 1186, 569, 1995, 1298, 1253,
    1300, 1300, 842, 1067, 803, 1298, 1212, 1675, 1212, 1212, 1075, 1303, 690, 1303, 1716,
]
FONT_SIZES = {"~ NormalFont": 12, "~ NormalFontSmall": 11}
