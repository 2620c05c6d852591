#!/usr/bin/env python3
"""Writes the editor's UI description resources/ui/orvo.uidesc from the layout table.

Sources:
  - tools/uidesc_layout.py: colours, gradients, fonts, the Editor template, the bottom strip,
    the building blocks and every page's items on its column grid;
  - product/parameter_table.cpp: the control tags (list index and display name of each control
    and meter) and the items of the page switch "VIEW";
  - resources/artwork/bitmaps.tsv: the bitmap entries.

Before anything is written, the result is parsed back and checked on its own terms: element
counts per kind, tags equal to the parameter table, the page map, bitmaps and tags that resolve,
views inside their parents and the faceplate, no overlapping items on a page, captions that fit.

Usage: python3 tools/make_uidesc.py resources/ui/orvo.uidesc
       python3 tools/make_uidesc.py --self-test   (the checks catch spoiled descriptions)
Deterministic: the same inputs always give the same file. Standard library only.
"""

import math
import os
import re
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # runs in the source tree; leave no caches there
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uidesc_layout as L  # noqa: E402
from uidesc_check import check, self_test, text_width  # noqa: E402

PARAMETER_TABLE = "product/parameter_table.cpp"
BITMAP_TABLE = "resources/artwork/bitmaps.tsv"
OUTPUT = "resources/ui/orvo.uidesc"

SMALL = "~ NormalFontSmall"
NORMAL = "~ NormalFont"

# ---------------------------------------------------------------------------------------------
# Inputs


def read_parameter_table(path):
    """[(index, display name)] of the controls and meters in list order, and {name: list items}
    of the list controls."""
    row = re.compile(r'^\s*\{\s*(\d+),\s*(\d+),\s*[VM]\([A-Za-z_0-9]+\),\s*"((?:[^"\\]|\\.)*)"')
    last = re.compile(r'"([^"]*)"\},?\s*$')
    rows = []
    items = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = row.match(line)
            if not m:
                continue
            rows.append((int(m.group(1)), m.group(3)))
            list_text = last.search(line)
            if list_text:
                items[m.group(3)] = list_text.group(1).split(",")
    for i, (index, name) in enumerate(rows):
        if index != i:
            raise SystemExit("%s: row %d has list index %d" % (path, i, index))
        if "\\" in name:
            raise SystemExit("%s: escaped display name %r" % (path, name))
    if L.SWITCH_CONTROL not in items:
        raise SystemExit("%s: no list control %s" % (path, L.SWITCH_CONTROL))
    return rows, items


def read_bitmaps(path):
    """Bitmap entries in table order: dicts of name, path, orvotype, resource, nine-part."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 9:
                raise SystemExit("%s: bad row %r" % (path, line))
            name, file, orvotype, width, height, frames, art, resource, nine = fields
            entries.append(dict(name=name, path=file, orvotype=orvotype, resource=resource == "1",
                                nine=None if nine == "-" else nine, size=(int(width), int(height))))
    return entries


# ---------------------------------------------------------------------------------------------
# Document model: (tag, [(attribute, value)], [children])


def el(tag, attrs, children=None):
    return (tag, [(k, str(v)) for k, v in attrs if v is not None], children or [])


def pt(p):
    return "%d, %d" % p


def view(cls, x, y, w, h, **attrs):
    head = [("class", cls), ("origin", pt((x, y))), ("size", pt((w, h)))]
    return el("view", head + [(k.replace("_", "-"), v) for k, v in attrs.items()])


def col_x(col, width):
    return int(math.floor(L.PAGE_CENTRE_X + L.COLUMN_PITCH * (col - 4.5) - width / 2.0 + 0.5))


# ---------------------------------------------------------------------------------------------
# Views


def label(x, y, w, h, title, font, custom="", tag=None):
    return view("CTextLabel", x, y, w, h, custom_view_name=custom, control_tag=tag, title=title,
                font=font, font_color="LabelColor", text_alignment="center",
                style_no_frame="true", transparent="true")


def units_edit(x, y, tag, custom="UnitsEdit"):
    return view("CTextEdit", x, y, 75, 15, custom_view_name=custom, control_tag=tag,
                title="1234.56", value_precision="2", font=SMALL, font_color="KnobValueColor",
                back_color="KnobBackColor", text_alignment="center", style_no_frame="true",
                transparent="true")


def anim_knob(x, y, h, tag):
    return view("CAnimKnob", x, y, 64, h, custom_view_name="", control_tag=tag, bitmap="knobs",
                sub_pixmaps="63", height_of_one_image="64", angle_start="135", angle_range="270",
                zoom_factor="10", min_value="0", max_value="1", default_value="0.5",
                wheel_inc_value="0.1")


def on_off_button(x, y, size, tag, bitmap):
    return view("COnOffButton", x, y, size, size, custom_view_name="", control_tag=tag,
                bitmap=bitmap, height_of_one_image=str(size), min_value="0", max_value="1",
                default_value="0")


def option_menu(x, y, w, tag, font_color):
    return view("COptionMenu", x, y, w, L.MENU_HEIGHT, custom_view_name="", control_tag=tag,
                title="SEL 1", max_value="", font=SMALL, font_color=font_color,
                back_color="DropBackColor", frame_color="DropFrameColor", frame_width="2",
                text_alignment="center", style_round_rect="true", round_rect_radius="6",
                menu_check_style="false")


def divider(x, y):
    w, h = L.DIVIDER_SIZE
    return view("CViewContainer", x, y, w, h, custom_view_name="", bitmap="horizontal_line",
                transparent="false")


def template(name, cls, size, children, **attrs):
    head = [("name", name), ("class", cls), ("origin", "0, 0"), ("size", pt(size))]
    return el("template", head + [(k.replace("_", "-"), v) for k, v in attrs.items()], children)


def group_template(name, size, children):
    return template(name, "CViewContainer", size, children, custom_view_name="",
                    sub_controller="", transparent="true")


def instance(name, x, y, size, cls="CViewContainer", **attrs):
    head = [("class", cls), ("template", name), ("origin", pt((x, y))), ("size", pt(size))]
    return el("view", head + [(k.replace("_", "-"), v) for k, v in attrs.items()])


# ---------------------------------------------------------------------------------------------
# Building blocks and page items


class Builder:
    def __init__(self):
        self.groups = []  # templates of the groups, in order of first use
        self.counts = {"knob": 0, "switch": 0, "slider": 0}

    def group_name(self, kind):
        prefix = {"knob": "Orvo KnobGroup", "switch": "Orvo 2-StateSwitchGroup",
                  "slider": "Orvo SliderGroup"}[kind]
        n = self.counts[kind]
        self.counts[kind] += 1
        return "%s %d" % (prefix, n)

    def knob_group(self, item):
        cx, cy, cw, ch = L.GROUP_CAPTION
        kx, ky, kw, kh = L.GROUP_KNOB
        edit = item["edit"]
        drop = L.MAIN_DROP if edit == "main" else 0
        knob_h = kh - 4 if edit in ("in", "out") else kh
        height = ky + knob_h if edit == "out" else L.GROUP_EDIT[1] + L.GROUP_EDIT[3]
        children = [label(cx, cy + drop, cw, ch, item["caption"], SMALL)]
        if edit != "over":
            children.append(anim_knob(kx, ky + drop, knob_h, item["tag"]))
        if edit == "in":
            children.append(units_edit(L.GROUP_EDIT[0], L.GROUP_EDIT[1], item["tag"]))
        name = self.group_name("knob")
        size = (L.KNOB_GROUP_WIDTH, height)
        self.groups.append(group_template(name, size, children))
        x = col_x(item["col"], size[0])
        y = item["y"]
        out = [instance(name, x, y, size)]
        if edit == "out":
            out.append(units_edit(x, y + height, item["tag"]))
        if edit == "over":
            out.append(anim_knob(x + kx, y + ky, kh, item["tag"]))
        return out

    def switch_group(self, item):
        b = L.SWITCH_BUTTONS[item["bitmap"]]
        has_caption = item["caption"] is not None
        width = max(L.SWITCH_GROUP_WIDTH, b) if has_caption else b
        height = b + (L.SWITCH_CAPTION_GAP + L.GROUP_CAPTION[3] if has_caption else 0)
        children = [on_off_button((width - b) // 2, 0, b, item["tag"], item["bitmap"])]
        if has_caption:
            children.append(label(0, b + L.SWITCH_CAPTION_GAP, width, L.GROUP_CAPTION[3],
                                  item["caption"], SMALL))
        name = self.group_name("switch")
        self.groups.append(group_template(name, (width, height), children))
        return [instance(name, col_x(item["col"], width), item["y"], (width, height))]

    def slider_group(self, item):
        tag = item["tag"]
        sx, sy, sw, sh = L.SLIDER
        children = [
            label(*L.SLIDER_CAPTION, item["caption"], SMALL),
            view("CSlider", sx, sy, sw, sh, custom_view_name="", control_tag=tag,
                 bitmap="vsbackground_gold", handle_bitmap="vshandle", handle_offset="-7,1",
                 zoom_factor="10", mode="free click", transparent_handle="true",
                 orientation="vertical", min_value="0", max_value="1", default_value="0"),
            units_edit(L.SLIDER_EDIT[0], L.SLIDER_EDIT[1], tag, custom=None),
        ]
        name = self.group_name("slider")
        self.groups.append(group_template(name, L.SLIDER_GROUP_SIZE, children))
        x = col_x(item["col"], L.SLIDER_GROUP_SIZE[0])
        return [instance(name, x, item["y"], L.SLIDER_GROUP_SIZE)]

    def page_caption(self, item):
        font = SMALL if item["small"] else NORMAL
        # Room for the text and 6 pixels either side, in even widths so the text centres on a pixel.
        fit = 2 * int(math.ceil((text_width(item["text"], font) + 12) / 2))
        width = item["width"] or max(20, fit)
        height = 15 if item["small"] else 18
        return [label(col_x(item["col"], width), item["y"], width, height, item["text"], font,
                      custom="UnitsLabel", tag=item["tag"] or "")]

    def heading(self, item):
        cap = self.page_caption(dict(item, tag=None, width=None, small=False))[0]
        attrs = dict(cap[1])
        x, y = (int(v) for v in attrs["origin"].split(","))
        w = int(attrs["size"].split(",")[0])
        dy = y + (18 - L.DIVIDER_SIZE[1]) // 2
        return [divider(x - L.HEADING_GAP - L.DIVIDER_SIZE[0], dy), cap,
                divider(x + w + L.HEADING_GAP, dy)]

    def dividers(self, item):
        w = L.DIVIDER_SIZE[0]
        if item["count"] == 1:
            return [divider(col_x(item["col"], w), item["y"])]
        left = col_x(item["col"], 2 * w + 10)
        return [divider(left, item["y"]), divider(left + w + 10, item["y"])]

    def menu(self, item):
        return [option_menu(col_x(item["col"], item["width"]), item["y"], item["width"],
                            item["tag"], item["font_color"])]

    def amp_switch(self, item):
        w, h = L.AMP_SWITCH_SIZE
        x = col_x(item["col"], w)
        step = w // len(L.AMP_SWITCH_POSITIONS)
        out = [label(x + i * step, item["y"] - 18, step, 16, text, NORMAL, custom="UnitsLabel",
                     tag="") for i, text in enumerate(L.AMP_SWITCH_POSITIONS)]
        out.append(view("CHorizontalSwitch", x, item["y"], w, h, custom_view_name="",
                        control_tag=item["tag"], bitmap="channel", sub_pixmaps="4",
                        height_of_one_image="64", min_value="0", max_value="3",
                        default_value="0"))
        return out

    def meter(self, item):
        (x, y), (w, h) = L.METER["origin"], L.METER["size"]
        return [view("CVuMeter", x, y, w, h, custom_view_name="AnalogMeterView_H65_Z52",
                     control_tag=L.METER["tag"], bitmap="medanalogvumeter", off_bitmap="vuledoff",
                     num_led="80", decrease_step_value="0.1", orientation="vertical",
                     min_value="0", max_value="1", mouse_enabled="false")]

    def page(self, name, bitmap, items):
        make = {"knob": self.knob_group, "switch": self.switch_group, "slider": self.slider_group,
                "caption": self.page_caption, "heading": self.heading, "divider": self.dividers,
                "menu": self.menu, "amp_switch": self.amp_switch, "meter": self.meter}
        children = []
        for item in items:
            children += make[item["kind"]](item)
        return template(name, "CViewContainer", L.PAGE_SIZE, children, custom_view_name="",
                        sub_controller="", background_color="~ BlackCColor", bitmap=bitmap,
                        transparent="false")


def editor_templates(view_items):
    names = ",".join(L.PAGE_FOR_VIEW)
    switch_attrs = dict(template_switch_control=L.SWITCH_CONTROL,
                        animation_time=str(L.ANIMATION_TIME), template_names=names)
    editor = template("Editor", "CViewContainer", L.EDITOR_SIZE, [
        instance("Tab View Container", 0, 0, L.PAGE_SIZE, cls="UIViewSwitchContainer",
                 **switch_attrs),
        instance("User ViewContainer 0", *L.STRIP_ORIGIN, L.STRIP_SIZE),
    ], custom_view_name="", sub_controller="", minSize=pt(L.EDITOR_SIZE),
        maxSize=pt(L.EDITOR_SIZE), background_color="~ BlackCColor", transparent="false")
    tabs = template("Tab View Container", "UIViewSwitchContainer", L.PAGE_SIZE, [],
                    custom_view_name="", **switch_attrs)
    seg = L.SEGMENT_BUTTON
    strip_children = [view(
        "CSegmentButton", *seg["origin"], *seg["size"], custom_view_name="",
        control_tag=L.SWITCH_CONTROL, style="horizontal", segment_names=",".join(view_items),
        font=SMALL, text_alignment="center", text_color="kLightGreyCColor",
        text_color_highlighted="~ WhiteCColor", gradient="Dark Brown",
        gradient_highlighted="DropBackColor", frame_color="~ BlackCColor",
        frame_width=str(seg["frame_width"]), round_radius=str(seg["round_radius"]))]
    for tag, x, bitmap in L.STRIP_BUTTONS:
        strip_children.append(on_off_button(x, L.STRIP_BUTTON_Y, L.STRIP_BUTTON_SIZE, tag, bitmap))
    strip = template("User ViewContainer 0", "CViewContainer", L.STRIP_SIZE, strip_children,
                     custom_view_name="", sub_controller="", bitmap="bottomstrip2",
                     transparent="false")
    return [editor, tabs, strip]


def resource_sections(tags, bitmaps):
    bitmap_els = [el("bitmap", [("name", b["name"]), ("path", b["path"]),
                                ("nineparttiled-offsets", b["nine"]), ("orvotype", b["orvotype"])])
                  for b in bitmaps]
    font_els = [el("font", [("name", n), ("font-name", f), ("size", s), ("bold", b), ("italic", i)])
                for n, f, s, b, i in L.FONTS]
    color_els = [el("color", [("name", n), ("rgba", c)]) for n, c in L.COLORS]
    gradient_els = [el("gradient", [("name", n)], [el("color-stop", [("rgba", c), ("start", s)])
                                                   for s in ("0", "1")])
                    for n, c in L.GRADIENTS]
    tag_els = [el("control-tag", [("name", n), ("tag", t)]) for t, n in tags]
    tag_els += [el("control-tag", [("name", n), ("tag", t)]) for n, t in L.EXTRA_TAGS]
    custom = [el("attributes", [("name", "FocusDrawing")]),
              el("attributes", [("name", "VST3Editor")]),
              el("attributes", L.DESIGN_ATTRIBUTES)]
    return [el("bitmaps", [], bitmap_els), el("fonts", [], font_els), el("colors", [], color_els),
            el("gradients", [], gradient_els), el("control-tags", [], tag_els),
            el("custom", [], custom)]


def build(tags, items, bitmaps):
    builder = Builder()
    pages = [builder.page(*page) for page in L.PAGES]
    templates = editor_templates(items[L.SWITCH_CONTROL]) + pages + builder.groups
    return el("vstgui-ui-description", [("version", "1")],
              resource_sections(tags, bitmaps) + templates)


# ---------------------------------------------------------------------------------------------
# Writing


def escape(value):
    return (value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def serialise(node, depth, out):
    tag, attrs, children = node
    text = "\t" * depth + "<" + tag + "".join(' %s="%s"' % (k, escape(v)) for k, v in attrs)
    if not children:
        out.append(text + "/>")
        return
    out.append(text + ">")
    for child in children:
        serialise(child, depth + 1, out)
    out.append("\t" * depth + "</%s>" % tag)


def emit(document, command):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- Generated by %s from tools/uidesc_layout.py; do not edit. -->" % command]
    serialise(document, 0, out)
    return "\n".join(out) + "\n"



def generate():
    tags, items = read_parameter_table(PARAMETER_TABLE)
    bitmaps = read_bitmaps(BITMAP_TABLE)
    return build(tags, items, bitmaps), tags, items, bitmaps


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        document, tags, items, bitmaps = generate()
        text = emit(document, "python3 tools/make_uidesc.py " + OUTPUT)
        errors = check(text, tags, items, bitmaps)
        errors += self_test(text, tags, items, bitmaps)
        sys.stderr.write("\n".join(errors) + "\n" if errors else "")
        return 1 if errors else 0
    if len(argv) != 2:
        sys.stderr.write("usage: make_uidesc.py <output.uidesc> | --self-test\n")
        return 2
    document, tags, items, bitmaps = generate()
    text = emit(document, "python3 tools/make_uidesc.py " + argv[1])
    errors = check(text, tags, items, bitmaps)
    if errors:
        sys.stderr.write("\n".join(errors) + "\nnothing written\n")
        return 1
    with open(argv[1], "w", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
