/*
 * Holds one complete UI description document as a raw string literal, shared by the description
 * parser tests. They parse it, look up its bitmaps, fonts, colours, gradients, control tags,
 * custom attribute sets and templates, and build its templates into views. The robustness tests
 * also cut it at every length and garble it, so its length and content decide how many prefixes
 * and byte positions get tried.
 */
#pragma once

#include <string>

// A small description with every section, shared by the UI description tests.
namespace ui_description_test
{

// Each entry sets up a case the tests check. "whitedust" is declared twice, and only the first
// declaration counts. "green_led" names a picture that is not a resource. The font name ends in a
// blank. "NoAlpha" has no alpha digits. The "Named" gradient lists its stops out of order and
// names colours instead of giving hex. The custom section holds attribute sets and a template that
// must not be listed. "Editor" includes "Knob Group", an unknown class with a child, and an
// unknown template.
inline const char* const kFixture = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
	<bitmaps>
		<bitmap name="knobs" path="knobs.png" orvotype="knob"/>
		<bitmap name="whitedust" path="whitedust.png"/>
		<bitmap name="whitedust" path="knobs.png"/>
		<bitmap name="background" path="background.png" nineparttiled-offsets="150, 160, 150, 160"/>
		<bitmap name="green_led" path="green_led.png"/>
		<bitmap name="vshandle" path="vshandle.png"/>
		<bitmap name="vsbackground_gold" path="vsbackground_gold.png"/>
		<bitmap name="channel" path="channel.png"/>
		<bitmap name="medanalogvumeter" path="medanalogvumeter.png"/>
		<bitmap name="vuledoff" path="vuledoff.png"/>
		<bitmap name="red" path="red.png"/>
	</bitmaps>
	<fonts>
		<font name="Alex Brush 20 bold " font-name="Alex Brush" size="20" bold="true" italic="false"/>
		<font name="Plain" font-name="Alex Brush" size="9"/>
	</fonts>
	<colors>
		<color name="LabelColor" rgba="#593629ff"/>
		<color name="Half" rgba="#10203080"/>
		<color name="NoAlpha" rgba="#A0B0C0"/>
	</colors>
	<gradients>
		<gradient name="Dark Brown">
			<color-stop rgba="#3D2915ff" start="0"/>
			<color-stop rgba="#3D2915ff" start="1"/>
		</gradient>
		<gradient name="Named">
			<color-stop rgba="LabelColor" start="1"/>
			<color-stop rgba="~ WhiteCColor" start="0"/>
		</gradient>
	</gradients>
	<control-tags>
		<control-tag name="Volume" tag="0"/>
		<control-tag name="VIEW" tag="21"/>
		<control-tag name="TAB_CTRL_0" tag="65536"/>
	</control-tags>
	<custom>
		<attributes name="FocusDrawing"/>
		<attributes name="VST3Editor" ORVOPath="C:/somewhere"/>
		<attributes name="KnobAction" value="2"/>
		<template name="Draft" class="CViewContainer" size="10, 10"/>
	</custom>
	<template name="Editor" class="CViewContainer" origin="0, 0" size="890, 564" minSize="890, 564" maxSize="890, 564" background-color="~ BlackCColor" transparent="false">
		<view class="CTextLabel" origin="10, 5" size="75, 15" title="Volume" font="~ NormalFontSmall" font-color="LabelColor" transparent="true"/>
		<view template="Knob Group" origin="100, 200" size="80, 90"/>
		<view class="CAnimKnob" origin="5, 10" size="64, 60" control-tag="Volume" bitmap="knobs" sub-pixmaps="63" height-of-one-image="64" angle-start="135" angle-range="270" zoom-factor="10" min-value="0" max-value="1" default-value="0.5" wheel-inc-value="0.1"/>
		<view class="CNoSuchClass" origin="0, 0" size="10, 10">
			<view class="CTextLabel" origin="0, 0" size="10, 10"/>
		</view>
		<view template="No Such Template" origin="0, 0" size="10, 10"/>
	</template>
	<template name="Knob Group" class="CViewContainer" origin="0, 0" size="75, 85" transparent="true">
		<view class="CTextLabel" origin="0, 5" size="75, 15" title="Gain"/>
		<view class="CAnimKnob" origin="5, 10" size="64, 64" bitmap="knobs" control-tag="Volume"/>
	</template>
</vstgui-ui-description>
)XML";

} // namespace ui_description_test
