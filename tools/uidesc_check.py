"""Checks a written UI description on its own terms (used by tools/make_uidesc.py).

The text is parsed back and the editor's view tree is expanded from the template "Editor" the way
the reader builds it (a view naming a template takes that template's class, attributes and
children, with its own attributes on top). The expected figures below are the description's
acceptance figures, written here once and not taken from the layout table.
"""

import re
import xml.etree.ElementTree as ET

import uidesc_layout as L

SECTIONS = ["bitmaps", "fonts", "colors", "gradients", "control-tags", "custom"]
EXPECTED_PAGE_FOR_VIEW = [
    "Main", "Aux Tremolo", "Aux Distortion", "Aux EQ5", "Aux Phazer", "Aux Flanger",
    "Aux Chorus", "Aux Vibrato", "Aux Bright", "Main", "Aux Delay", "Aux Delay", "Aux Reverb",
    "Aux Compress", "Aux Tremolo", "Aux Gains", "About",
]
# Controls with a tag but no view.
UNSHOWN = {"LeftRight", "Mids", "SlopeShift", "Microphone", "MicDistance", "MicPosition",
           "MicEnvironment", "Session", "Dist SlopeShift", "Upper FMult", "TD Gain",
           "TD Feedback", "INL", "OUTL", "INR", "OUTR"}
EXPECTED_COUNTS = {
    "knobs": 65, "UnitsEdit": 42, "UnitsLabel": 41, "bound UnitsLabel": 2, "slider edits": 5,
    "menus": 14, "switch groups": 7, "sliders": 5, "horizontal switches": 1, "meters": 1,
    "dividers": 28, "strip buttons": 14, "knob groups": 65, "slider groups": 5, "pages": 14,
    "templates": 94, "bitmaps": 157, "bitmap names": 156, "nine-part bitmaps": 8, "fonts": 4,
    "colors": 23, "gradients": 9, "control-tags": 162,
}
EXPECTED_BOUND_LABELS = {"Signal Source", "Time Constant"}
# Each on/off button of the strip sits under the page selector's segment of its effect.
STRIP_BUTTON_SEGMENTS = {
    "Power": "Power", "Dist Off/On": "Distortion", "EQ5 OffOn": "EQ5", "Phaser OffOn": "Phazer",
    "Flanger OffOn": "Flanger", "ChorusOffOn": "Chorus", "Vibrato OffOn": "Vibrato",
    "NormalBright": "BrightSw", "VintMod": "Modern", "DelayOffOn": "Delay", "CabSw": "Cabinet",
    "Reverb Off/ON": "Reverb", "Compressor Off/On": "Comp", "TremoloOffOn": "Tremolo",
}
# The bitmaps the live views draw (or load).
LIVE_BITMAPS = {"knobs", "container", "about", "bottomstrip2", "channel", "medtoggleswitch",
                "bigtoggleswitch", "pushbutton", "red", "red_invert", "vsbackground_gold",
                "vshandle", "horizontal_line", "medanalogvumeter", "vuledoff"}
MENU_TEXT_MARGIN = 8  # frame and rounded corners of an option menu


def text_width(text, font):
    """Advance width in pixels of an ASCII text in the editor's pinned face."""
    size = L.FONT_SIZES[font]
    units = sum(L.FONT_ADVANCES[ord(c) - 32] if 32 <= ord(c) < 127 else L.FONT_UNITS_PER_EM
                for c in text)
    return units * size / L.FONT_UNITS_PER_EM


def point(text):
    x, y = text.split(",")
    return int(x), int(y)


class View:
    def __init__(self, attrs, rect, parent, template):
        self.attrs = attrs
        self.rect = rect  # left, top, right, bottom in editor coordinates
        self.parent = parent
        self.template = template  # the template it was made from, if any
        self.children = []

    @property
    def cls(self):
        return self.attrs.get("class")

    def get(self, name, default=None):
        return self.attrs.get(name, default)


def overlap(a, b):
    return min(a[2], b[2]) > max(a[0], b[0]) and min(a[3], b[3]) > max(a[1], b[1])


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and inner[2] <= outer[2]
            and inner[3] <= outer[3])


class Checker:
    def __init__(self, root, tags, items, bitmaps):
        self.root = root
        self.tags = tags
        self.items = items
        self.bitmaps = bitmaps
        self.errors = []
        self.templates = {}
        self.used_templates = set()

    def expect(self, ok, message):
        if not ok:
            self.errors.append(message)
        return ok

    def expect_count(self, what, found):
        self.expect(found == EXPECTED_COUNTS[what],
                    "%d %s, expected %d" % (found, what, EXPECTED_COUNTS[what]))

    # -- sections ------------------------------------------------------------------------------

    def sections(self):
        root = self.root
        self.expect(root.tag == "vstgui-ui-description" and root.get("version") == "1",
                    "root is not vstgui-ui-description version 1")
        order = [c.tag for c in root if c.tag != "template"]
        self.expect(order == SECTIONS, "sections %s, expected %s" % (order, SECTIONS))
        tail = [c.tag for c in root][len(SECTIONS):]
        self.expect(all(t == "template" for t in tail), "templates must follow the sections")
        for t in root.findall("template"):
            self.expect(t.get("name") not in self.templates, "template %s twice" % t.get("name"))
            self.templates[t.get("name")] = t

    def bitmap_section(self):
        entries = self.root.findall("bitmaps/bitmap")
        self.expect_count("bitmaps", len(entries))
        self.expect_count("bitmap names", len({e.get("name") for e in entries}))
        self.expect_count("nine-part bitmaps",
                          sum(1 for e in entries if e.get("nineparttiled-offsets")))
        declared = [(e.get("name"), e.get("path"), e.get("orvotype")) for e in entries]
        table = [(b["name"], b["path"], b["orvotype"]) for b in self.bitmaps]
        self.expect(declared == table, "bitmap entries differ from the bitmap table")
        self.drawable = {b["name"] for b in self.bitmaps if b["resource"]}

    def resource_sections(self):
        self.expect_count("fonts", len(self.root.findall("fonts/font")))
        colors = self.root.findall("colors/color")
        self.expect_count("colors", len(colors))
        self.color_names = {c.get("name") for c in colors}
        self.expect(len(self.color_names) == len(colors), "a colour name is declared twice")
        for c in colors:
            rgba = c.get("rgba", "")
            self.expect(len(rgba) == 9 and rgba[0] == "#", "colour %s: bad rgba" % c.get("name"))
        gradients = self.root.findall("gradients/gradient")
        self.expect_count("gradients", len(gradients))
        self.gradient_names = {g.get("name") for g in gradients}
        for g in gradients:
            stops = [(s.get("start"), s.get("rgba")) for s in g.findall("color-stop")]
            self.expect(len(stops) == 2 and stops[0][0] == "0" and stops[1][0] == "1"
                        and stops[0][1] == stops[1][1], "gradient %s is not flat" % g.get("name"))

    def tag_section(self):
        entries = [(e.get("name"), e.get("tag"))
                   for e in self.root.findall("control-tags/control-tag")]
        self.expect_count("control-tags", len(entries))
        expected = [(name, str(index)) for index, name in self.tags]
        self.expect(entries[:len(expected)] == expected,
                    "control tags differ from the parameter table (name and list index)")
        self.expect(len(self.tags) == 123, "%d controls in the parameter table" % len(self.tags))
        self.expect(len({n for n, _ in entries}) == len(entries), "a tag name twice")
        self.expect(len({t for _, t in entries}) == len(entries), "a tag number twice")
        self.tag_names = {n for n, _ in entries}
        self.control_names = {name for _, name in self.tags}

    # -- the view tree -------------------------------------------------------------------------

    def make(self, node, parent, offset):
        attrs = dict(node.attrib)
        name = attrs.pop("template", None) if node.tag == "view" else None
        children = list(node)
        if name is not None:
            base = self.templates.get(name)
            if not self.expect(base is not None, "no template %r" % name):
                return None
            self.used_templates.add(name)
            merged = dict(base.attrib)
            merged.pop("name")
            merged.update(attrs)
            attrs = merged
            children = list(base)
        x, y = point(attrs.get("origin", "0, 0"))
        w, h = point(attrs.get("size", "0, 0"))
        rect = (offset[0] + x, offset[1] + y, offset[0] + x + w, offset[1] + y + h)
        v = View(attrs, rect, parent, name)
        for child in children:
            made = self.make(child, v, rect[:2])
            if made:
                v.children.append(made)
        return v

    def editor(self):
        editor = self.templates.get("Editor")
        if not self.expect(editor is not None, "no template Editor"):
            return None, None, []
        self.used_templates.add("Editor")
        self.expect(editor.get("size") == "890, 564" and editor.get("minSize") == "890, 564"
                    and editor.get("maxSize") == "890, 564", "Editor is not fixed at 890 x 564")
        root = self.make(editor, None, (-point(editor.get("origin"))[0],
                                        -point(editor.get("origin"))[1]))
        switch = [c for c in root.children if c.cls == "UIViewSwitchContainer"]
        strip = [c for c in root.children if c.template == "User ViewContainer 0"]
        if not self.expect(len(switch) == 1 and len(strip) == 1 and len(root.children) == 2,
                           "Editor must hold the page switch and the strip"):
            return None, None, []
        switch, strip = switch[0], strip[0]
        self.expect(switch.rect == (0, 0, 890, 504), "page switch is not at 0, 0 of 890 x 504")
        self.expect(strip.rect == (0, 500, 890, 564), "strip is not at 0, 500 of 890 x 64")
        self.expect(switch.get("template-switch-control") == "VIEW", "page switch control")
        self.expect(switch.get("animation-time") == "120", "page switch animation time")
        names = switch.get("template-names", "").split(",")
        self.expect(names == EXPECTED_PAGE_FOR_VIEW, "VIEW page map %s" % names)
        self.expect(names[0] == names[9] == "Main" and names[1] == names[14] == "Aux Tremolo"
                    and names[10] == names[11] == "Aux Delay", "VIEW 0/9, 1/14, 10/11 pages")
        self.expect(len(names) == len(self.items.get("VIEW", [])),
                    "page names and VIEW items differ in number")
        pages = []
        for name in dict.fromkeys(names):
            node = self.templates.get(name)
            if self.expect(node is not None, "no page template %r" % name):
                self.used_templates.add(name)
                page = self.make(node, switch, switch.rect[:2])
                page.template = name
                pages.append(page)
        return root, strip, pages

    # -- counts and bindings -------------------------------------------------------------------

    def walk(self, v):
        yield v
        for c in v.children:
            yield from self.walk(c)

    def counts(self, strip, pages):
        views = [v for p in pages for v in self.walk(p)]
        count = lambda pred: sum(1 for v in views if pred(v))  # noqa: E731
        custom = lambda v: v.get("custom-view-name", "")  # noqa: E731
        self.expect_count("pages", len(pages))
        self.expect_count("knobs", count(lambda v: v.cls == "CAnimKnob"))
        edits = [custom(v) for v in views if v.cls == "CTextEdit"]
        self.expect_count("UnitsEdit", edits.count("UnitsEdit"))
        self.expect_count("slider edits", edits.count(""))
        labels = [v for v in views if v.cls == "CTextLabel" and custom(v) == "UnitsLabel"]
        self.expect_count("UnitsLabel", len(labels))
        bound = [v.get("control-tag") for v in labels if v.get("control-tag")]
        self.expect_count("bound UnitsLabel", len(bound))
        self.expect(set(bound) == EXPECTED_BOUND_LABELS, "bound units labels: %s" % bound)
        self.expect_count("menus", count(lambda v: v.cls == "COptionMenu"))
        self.expect_count("sliders", count(lambda v: v.cls == "CSlider"))
        self.expect_count("horizontal switches", count(lambda v: v.cls == "CHorizontalSwitch"))
        self.expect_count("meters", count(lambda v: v.cls == "CVuMeter"))
        self.expect_count("dividers", count(self.is_divider))
        group = lambda prefix: count(lambda v: (v.template or "").startswith(prefix))  # noqa: E731
        self.expect_count("switch groups", group("Orvo 2-StateSwitchGroup "))
        self.expect_count("knob groups", group("Orvo KnobGroup "))
        self.expect_count("slider groups", group("Orvo SliderGroup "))
        self.expect(count(lambda v: v.cls == "COnOffButton") == 7, "7 buttons on the pages")
        buttons = [v for v in strip.children if v.cls == "COnOffButton"]
        self.expect_count("strip buttons", len(buttons))
        self.expect_count("templates", len(self.templates))
        self.expect(self.used_templates == set(self.templates),
                    "templates never used: %s" % sorted(set(self.templates) - self.used_templates))

    @staticmethod
    def is_divider(v):
        return (v.cls == "CViewContainer" and v.get("bitmap") == "horizontal_line"
                and v.rect[2] - v.rect[0] == 100 and v.rect[3] - v.rect[1] == 2)

    def bindings(self, root, pages):
        views = list(self.walk(root)) + [v for p in pages for v in self.walk(p)]
        used = set()
        for v in views:
            tag = v.get("control-tag")
            if tag is None:
                continue
            if tag == "":
                self.expect(v.cls == "CTextLabel", "a %s with an empty control tag" % v.cls)
                continue
            self.expect(tag in self.tag_names, "control tag %r is not declared" % tag)
            used.add(tag)
            self.expect(tag in self.control_names, "view bound to %r, no control" % tag)
        self.expect(used == self.control_names - UNSHOWN,
                    "controls shown: missing %s, unexpected %s"
                    % (sorted(self.control_names - UNSHOWN - used), sorted(used & UNSHOWN)))
        self.expect(sum(1 for v in views if v.get("control-tag") == "Power") == 2,
                    "Power is shown twice (strip and menu)")
        self.resources_in_use(views)

    def resources_in_use(self, views):
        shown = set()
        for v in views:
            for key in ("bitmap", "handle-bitmap", "off-bitmap"):
                name = v.get(key)
                if name is not None:
                    shown.add(name)
                    self.expect(name in self.drawable, "%s %r has no resource" % (key, name))
            for key in ("font-color", "back-color", "frame-color", "text-color",
                        "text-color-highlighted", "background-color"):
                value = v.get(key)
                if value is not None:
                    self.expect(value in self.color_names or value.startswith("~ "),
                                "colour %r is not declared" % value)
            for key in ("gradient", "gradient-highlighted"):
                if v.get(key) is not None:
                    self.expect(v.get(key) in self.gradient_names, "gradient %r" % v.get(key))
        self.expect(shown == LIVE_BITMAPS, "bitmaps in use: %s" % sorted(shown))

    def special_views(self, strip, pages):
        by_name = {p.template: p for p in pages}

        def top(page, pred):
            return [v for v in by_name[page].children if pred(v)] if page in by_name else []
        lg2 = top("Aux Gains", lambda v: v.cls == "CAnimKnob" and v.get("control-tag") == "LG2")
        self.expect(len(lg2) == 1, "the LG2 knob stands on the Aux Gains page itself")
        for page, tag in (("Aux Tremolo", "IntSeedR"), ("Aux Delay", "Delay")):
            edits = top(page, lambda v: v.cls == "CTextEdit" and v.get("control-tag") == tag)
            self.expect(len(edits) == 1, "the %s units edit stands on %s itself" % (tag, page))
        meters = top("Aux Compress", lambda v: v.cls == "CVuMeter")
        if self.expect(len(meters) == 1, "the meter stands on Aux Compress"):
            m = meters[0]
            self.expect(m.rect == (390, 310, 512, 375) and m.get("control-tag") == "Comp"
                        and m.get("custom-view-name") == "AnalogMeterView_H65_Z52"
                        and m.get("num-led") == "80" and m.get("bitmap") == "medanalogvumeter"
                        and m.get("off-bitmap") == "vuledoff", "the Comp meter's attributes")
        for p in pages:
            self.expect(p.rect == (0, 0, 890, 504), "page %s is not 890 x 504" % p.template)
            self.expect(p.get("bitmap") == ("about" if p.template == "About" else "container"),
                        "page %s background" % p.template)
        seg = [v for v in strip.children if v.cls == "CSegmentButton"]
        if self.expect(len(seg) == 1, "one page selector in the strip"):
            self.expect(seg[0].get("segment-names", "").split(",") == self.items.get("VIEW"),
                        "page selector segments differ from the VIEW items")
            self.expect(seg[0].get("control-tag") == "VIEW", "page selector tag")
            self.strip_buttons(seg[0], strip)

    def strip_buttons(self, seg, strip):
        names = seg.get("segment-names", "").split(",")
        left, right = seg.rect[0], seg.rect[2]
        buttons = [v for v in strip.children if v.cls == "COnOffButton"]
        self.expect([b.get("control-tag") for b in buttons] == list(STRIP_BUTTON_SEGMENTS),
                    "strip buttons are not the effect switches in order")
        for b in buttons:
            item = STRIP_BUTTON_SEGMENTS.get(b.get("control-tag"))
            if not self.expect(item in names, "strip button %s has no segment" % item):
                continue
            k = names.index(item)
            centre = (b.rect[0] + b.rect[2]) / 2.0
            lo = left + (right - left) * k / len(names)
            hi = left + (right - left) * (k + 1) / len(names)
            self.expect(lo <= centre < hi, "strip button %s is not under its segment"
                        % b.get("control-tag"))

    # -- geometry and text ---------------------------------------------------------------------

    def geometry(self, strip, pages):
        for p in pages:
            for v in self.walk(p):
                for c in v.children:
                    self.expect(inside(c.rect, v.rect), "%s: a %s lies outside its %s"
                                % (p.template, c.cls, v.template or v.cls))
                if v is not p:
                    self.inner_overlaps(p, v)
            for c in p.children:
                self.expect(inside(c.rect, L.CONTENT_BOX), "%s: %s %s off the faceplate"
                            % (p.template, c.template or c.cls, c.rect))
            self.page_overlaps(p.template, p.children)
        self.page_overlaps("strip", strip.children)
        for c in strip.children:
            self.expect(inside(c.rect, strip.rect), "strip: a %s outside the strip" % c.cls)

    def page_overlaps(self, page, items):
        for i, a in enumerate(items):
            for b in items[i + 1:]:
                if overlap(a.rect, b.rect) and not self.over_its_group(a, b):
                    self.errors.append("%s: %s %s overlaps %s %s" % (
                        page, a.template or a.cls, a.rect, b.template or b.cls, b.rect))

    def over_its_group(self, a, b):
        """A knob may stand over a knob group that has a caption and no knob of its own."""
        for knob, group in ((a, b), (b, a)):
            if (knob.cls == "CAnimKnob" and (group.template or "").startswith("Orvo KnobGroup ")
                    and not any(c.cls == "CAnimKnob" for c in group.children)
                    and inside(knob.rect, group.rect)):
                return True
        return False

    def inner_overlaps(self, page, v):
        for i, a in enumerate(v.children):
            for b in v.children[i + 1:]:
                pair = {a.cls, b.cls}
                if overlap(a.rect, b.rect) and pair != {"CTextLabel", "CAnimKnob"}:
                    self.errors.append("%s: in %s, %s overlaps %s" % (
                        page.template, v.template, a.cls, b.cls))

    def text(self, pages):
        for v in (v for p in pages for v in self.walk(p)):
            width = v.rect[2] - v.rect[0]
            if v.cls in ("CTextLabel", "CTextEdit") and v.get("title") is not None:
                font = v.get("font")
                if self.expect(font in L.FONT_SIZES, "font %r" % font):
                    self.expect(text_width(v.get("title"), font) <= width,
                                "%r does not fit in %d pixels" % (v.get("title"), width))
            if v.cls == "COptionMenu":
                lo, hi = L.MENU_WIDTHS
                self.expect(lo <= width <= hi and v.rect[3] - v.rect[1] == L.MENU_HEIGHT,
                            "menu %s is %d wide" % (v.get("control-tag"), width))
                entries = self.items.get(v.get("control-tag"), [])
                self.expect(bool(entries), "menu %s shows no list" % v.get("control-tag"))
                widest = max([text_width(t, v.get("font")) for t in entries] or [0])
                self.expect(widest <= width - MENU_TEXT_MARGIN,
                            "menu %s is too narrow for its items" % v.get("control-tag"))


def check(text, tags, items, bitmaps):
    """Returns the faults found in the description text (empty when it is sound)."""
    try:
        root = ET.fromstring(text)
    except ET.ParseError as e:
        return ["not well-formed XML: %s" % e]
    c = Checker(root, tags, items, bitmaps)
    c.sections()
    c.bitmap_section()
    c.resource_sections()
    c.tag_section()
    editor, strip, pages = c.editor()
    if editor is not None:
        c.counts(strip, pages)
        c.bindings(editor, pages)
        c.special_views(strip, pages)
        c.geometry(strip, pages)
        c.text(pages)
    return c.errors


# ---------------------------------------------------------------------------------------------
# Self-test: each spoiled description must be refused.


def replace_once(text, old, new):
    if old not in text:
        raise AssertionError("self-test: %r not found" % old)
    return text.replace(old, new, 1)


def drop_line(text, needle):
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if needle in line:
            return "\n".join(lines[:i] + lines[i + 1:])
    raise AssertionError("self-test: %r not found" % needle)


def move(text, template, dx, dy):
    """Moves the one view made from the template."""
    found = re.search(r'template="%s" origin="(-?\d+), (-?\d+)"' % re.escape(template), text)
    if not found:
        raise AssertionError("self-test: no view of template %r" % template)
    x, y = int(found.group(1)) + dx, int(found.group(2)) + dy
    moved = 'template="%s" origin="%d, %d"' % (template, x, y)
    return text[:found.start()] + moved + text[found.end():]


def spoiled(text):
    yield "truncated", text[: len(text) // 2]
    yield "tag number", replace_once(text, '<control-tag name="Gain" tag="4"/>',
                                     '<control-tag name="Gain" tag="5"/>')
    yield "tag name", replace_once(text, '<control-tag name="Trim" tag="2"/>',
                                   '<control-tag name="Input Trim" tag="2"/>')
    yield "page map", replace_once(text, 'template-names="Main,Aux Tremolo,',
                                   'template-names="Aux Tremolo,Main,')
    yield "missing divider", drop_line(text, 'bitmap="horizontal_line"')
    yield "missing knob", drop_line(text, 'control-tag="LG2"')
    yield "meter moved", replace_once(text, 'origin="390, 310"', 'origin="391, 310"')
    yield "bitmap without resource", replace_once(text, 'bitmap="red_invert"', 'bitmap="bypass"')
    yield "caption too long", replace_once(text, 'title="Release Time"',
                                           'title="Release Time Constant"')
    yield "unknown colour", replace_once(text, 'font-color="LabelColor"', 'font-color="Label"')
    yield "overlap", move(text, "Orvo KnobGroup 1", -40, 0)
    yield "off the faceplate", move(text, "Orvo KnobGroup 1", 0, 300)
    yield "strip overlap", replace_once(text, 'origin="150, 40"', 'origin="110, 40"')
    yield "strip button moved", replace_once(text, 'origin="725, 40"', 'origin="760, 40"')
    yield "menu too narrow", replace_once(text, 'size="76, 20"', 'size="60, 20"')


def self_test(text, tags, items, bitmaps):
    """Returns the spoilings that the checks let through."""
    missed = []
    try:
        cases = list(spoiled(text))
    except AssertionError as e:
        return [str(e)]
    for what, bad in cases:
        if not check(bad, tags, items, bitmaps):
            missed.append("self-test: %s not caught" % what)
    renamed = [(i, "Input Trim" if n == "Trim" else n) for i, n in tags]
    if not check(text, renamed, items, bitmaps):
        missed.append("self-test: a renamed control in the parameter table not caught")
    return missed
