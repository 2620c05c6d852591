/*
 * Checks the pure translations from X11 event fields to toolkit values: mouse buttons to button
 * bits and wheel distances, modifier state to modifier bits, motion state to held-button bits, and
 * keysyms to a character with its UTF-8 text or to a virtual key with modifiers. Each test is a
 * table of rows checked one by one, with the failing input printed.
 */
#include <gtest/gtest.h>

// After gtest: X.h defines None.
#include <X11/X.h>
#include <X11/keysym.h>

#include "editor/toolkit/x11/x11_events.h"

namespace
{

using namespace VSTGUI;
using namespace VSTGUI::X11;

// Buttons 1 to 3 and 8 to 9 give bits; 4 and 5 give only a vertical wheel distance of +1 and -1;
// 6, 7 and 10 give neither.
TEST(X11Events, MouseButtonsMapToTheToolkitBits)
{
    const struct
    {
        unsigned int button;
        uint32 bit;
        float wheel;
    } rows[] = {{1, 2, 0.f}, {2, 4, 0.f}, {3, 8, 0.f},   {4, 0, 1.f},   {5, 0, -1.f},
                {6, 0, 0.f}, {7, 0, 0.f}, {8, 256, 0.f}, {9, 512, 0.f}, {10, 0, 0.f}};
    for (const auto& row : rows)
    {
        EXPECT_EQ(buttonBitOf(row.button), row.bit) << "button " << row.button;
        EXPECT_EQ(wheelDistanceOf(row.button), row.wheel) << "button " << row.button;
    }
}

// The three bits add up: 16 + 32 + 64 = 112.
TEST(X11Events, ShiftControlAndMod1MapTo16And32And64)
{
    const struct
    {
        unsigned int state;
        uint32 bits;
    } rows[] = {{0, 0},
                {ShiftMask, 16},
                {ControlMask, 32},
                {Mod1Mask, 64},
                {ShiftMask | ControlMask | Mod1Mask, 112},
                {LockMask | Mod2Mask | Mod4Mask, 0}, // caps, num lock and super are not ours
                {Button1Mask | ShiftMask, 16}};
    for (const auto& row : rows)
        EXPECT_EQ(modifierBitsOf(row.state), row.bits) << "state " << row.state;
}

TEST(X11Events, HeldButtonsOfAMotionCarryTheirBits)
{
    // Held-button bits and modifier bits combine: button 2 with Control is 4 | 32.
    EXPECT_EQ(uint32(buttonStateOf(Button1Mask)), 2u);
    EXPECT_EQ(uint32(buttonStateOf(Button2Mask | ControlMask)), 4u | 32u);
    EXPECT_EQ(uint32(buttonStateOf(Button3Mask | Button1Mask)), 8u | 2u);
    // The left button is still recognised when Shift is held as well.
    EXPECT_TRUE(buttonStateOf(Button1Mask | ShiftMask).isLeftButton());
}

// Keysyms at 0x01000000 plus a code point carry that code point, as the euro row shows with
// 0x010020AC giving 0x20AC; a surrogate code point, a function key and a modifier key yield no
// character and empty text. None of these rows sets a virtual key.
TEST(X11Events, KeysCarryTheirCharacterAndUtf8Text)
{
    const struct
    {
        unsigned long keysym;
        int32 character;
        const char* text;
    } rows[] = {{XK_3, '3', "3"},
                {XK_a, 'a', "a"},
                {XK_A, 'A', "A"},
                {XK_space, ' ', " "},
                {XK_period, '.', "."},
                {XK_KP_7, '7', "7"},
                {XK_KP_Decimal, '.', "."},
                {XK_eacute, 0xE9, "\xC3\xA9"},
                {0x010020AC, 0x20AC, "\xE2\x82\xAC"},      // euro sign, a Unicode keysym
                {0x0101F600, 0x1F600, "\xF0\x9F\x98\x80"}, // beyond the basic plane
                {0x0100D800, 0, ""},                       // a surrogate is no character
                {XK_F1, 0, ""},
                {XK_Shift_L, 0, ""}};
    for (const auto& row : rows)
    {
        const TranslatedKey key = translateKey(row.keysym, 0);
        EXPECT_EQ(key.code.character, row.character) << std::hex << row.keysym;
        EXPECT_EQ(key.text, row.text) << std::hex << row.keysym;
        EXPECT_EQ(key.code.virt, VKEY_NONE) << std::hex << row.keysym;
    }
}

// Each editing key sets only a virtual key and no character, and Shift with Control gives both
// modifier flags.
TEST(X11Events, EditingKeysAreVirtualKeysWithModifiers)
{
    const struct
    {
        unsigned long keysym;
        uint8 virt;
    } rows[] = {{XK_BackSpace, VKEY_BACK}, {XK_Tab, VKEY_TAB},           {XK_Return, VKEY_RETURN},
                {XK_KP_Enter, VKEY_ENTER}, {XK_Escape, VKEY_ESCAPE},     {XK_Delete, VKEY_DELETE},
                {XK_Left, VKEY_LEFT},      {XK_Right, VKEY_RIGHT},       {XK_Up, VKEY_UP},
                {XK_Down, VKEY_DOWN},      {XK_Home, VKEY_HOME},         {XK_End, VKEY_END},
                {XK_Page_Up, VKEY_PAGEUP}, {XK_Page_Down, VKEY_PAGEDOWN}};
    for (const auto& row : rows)
    {
        const TranslatedKey key = translateKey(row.keysym, ShiftMask | ControlMask);
        EXPECT_EQ(key.code.virt, row.virt) << std::hex << row.keysym;
        EXPECT_EQ(key.code.character, 0) << std::hex << row.keysym;
        EXPECT_EQ(key.code.modifier, MODIFIER_SHIFT | MODIFIER_CONTROL);
    }
    // Mod1 alone maps to the alternate modifier.
    EXPECT_EQ(translateKey(XK_a, Mod1Mask).code.modifier, MODIFIER_ALTERNATE);
}

} // namespace
