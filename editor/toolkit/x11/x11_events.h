#pragma once

#include <string>

#include "editor/toolkit/button_state.h"

// Translation of X input into the toolkit's buttons and keys; pure functions of X's numbers.
namespace VSTGUI
{
namespace X11
{

// The toolkit's bit for X mouse button 1/2/3/8/9; 0 for others (4..7 are the wheel).
uint32 buttonBitOf(unsigned int xButton);
// Shift, Control and Mod1 of an X state mask as the toolkit's modifier bits.
uint32 modifierBitsOf(unsigned int xState);
// Held buttons 1..3 of an X state mask plus the modifiers.
CButtonState buttonStateOf(unsigned int xState);
// Wheel steps of buttons 4 (up, +1) and 5 (down, -1); 0 for any other button.
float wheelDistanceOf(unsigned int xButton);

// A key as the toolkit wants it, with the text it types (UTF-8, empty for none).
struct TranslatedKey
{
    VstKeyCode code;
    std::string text;
};

// From an X keysym and state mask. A key the toolkit does not know gives character 0 and
// virt VKEY_NONE.
TranslatedKey translateKey(unsigned long keysym, unsigned int xState);
// The Unicode character of a keysym (Latin-1 and direct Unicode keysyms), 0 when none.
int32 unicodeOfKeysym(unsigned long keysym);
std::string utf8Of(int32 character);

} // namespace X11
} // namespace VSTGUI
