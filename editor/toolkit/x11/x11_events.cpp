/*
 * Turns X button numbers, state masks and keysyms into the toolkit's mouse bits, wheel steps and
 * key codes. translateKey first looks a keysym up in the virtual-key table. Only on a miss does it
 * map the keysym to a Unicode character, folding keypad digits and operators to their plain
 * characters, and encode that character as UTF-8 for the key's text. Modifiers come from Shift,
 * Control and Mod1 alone, and other modifier bits are ignored.
 */
#include "editor/toolkit/x11/x11_events.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace VSTGUI
{
namespace X11
{

namespace
{

struct VirtualKeyRow
{
    unsigned long keysym;
    uint8 virt;
};

// Main and keypad navigation keys share a virtual key, so a keypad arrow acts like an arrow; the
// first row with a matching keysym wins.
constexpr VirtualKeyRow kVirtualKeys[] = {{XK_BackSpace, VKEY_BACK},
                                          {XK_Tab, VKEY_TAB},
                                          {XK_ISO_Left_Tab, VKEY_TAB},
                                          {XK_Return, VKEY_RETURN},
                                          {XK_Escape, VKEY_ESCAPE},
                                          {XK_End, VKEY_END},
                                          {XK_Home, VKEY_HOME},
                                          {XK_Left, VKEY_LEFT},
                                          {XK_Up, VKEY_UP},
                                          {XK_Right, VKEY_RIGHT},
                                          {XK_Down, VKEY_DOWN},
                                          {XK_Page_Up, VKEY_PAGEUP},
                                          {XK_Page_Down, VKEY_PAGEDOWN},
                                          {XK_Delete, VKEY_DELETE},
                                          {XK_KP_Enter, VKEY_ENTER},
                                          {XK_KP_Home, VKEY_HOME},
                                          {XK_KP_End, VKEY_END},
                                          {XK_KP_Left, VKEY_LEFT},
                                          {XK_KP_Up, VKEY_UP},
                                          {XK_KP_Right, VKEY_RIGHT},
                                          {XK_KP_Down, VKEY_DOWN},
                                          {XK_KP_Page_Up, VKEY_PAGEUP},
                                          {XK_KP_Page_Down, VKEY_PAGEDOWN},
                                          {XK_KP_Delete, VKEY_DELETE}};

// A keysym at this base plus a code point names that Unicode character directly.
constexpr unsigned long kUnicodeKeysymBase = 0x01000000;

// Reads the same three masks as modifierBitsOf, but gives the key code's MODIFIER_ flags rather
// than mouse bits.
uint8 keyModifiersOf(unsigned int xState)
{
    uint8 modifiers = 0;
    if (xState & ShiftMask)
        modifiers |= MODIFIER_SHIFT;
    if (xState & ControlMask)
        modifiers |= MODIFIER_CONTROL;
    if (xState & Mod1Mask)
        modifiers |= MODIFIER_ALTERNATE;
    return modifiers;
}

// Keypad digits and operators type the character they show.
unsigned long keypadCharacterKeysym(unsigned long keysym)
{
    // Keypad digits are contiguous, as are the main digits, so XK_KP_5 becomes XK_0 + 5.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return XK_0 + (keysym - XK_KP_0);
    switch (keysym)
    {
        case XK_KP_Decimal:
            return XK_period;
        case XK_KP_Add:
            return XK_plus;
        case XK_KP_Subtract:
            return XK_minus;
        case XK_KP_Multiply:
            return XK_asterisk;
        case XK_KP_Divide:
            return XK_slash;
        case XK_KP_Space:
            return XK_space;
        default:
            return keysym;
    }
}

} // namespace

uint32 buttonBitOf(unsigned int xButton)
{
    switch (xButton)
    {
        case 1:
            return kLButton;
        case 2:
            return kMButton;
        case 3:
            return kRButton;
        case 8:
            return kButton4;
        case 9:
            return kButton5;
        default:
            return 0;
    }
}

uint32 modifierBitsOf(unsigned int xState)
{
    uint32 bits = 0;
    if (xState & ShiftMask)
        bits |= kShift;
    if (xState & ControlMask)
        bits |= kControl;
    if (xState & Mod1Mask)
        bits |= kAlt;
    return bits;
}

CButtonState buttonStateOf(unsigned int xState)
{
    uint32 bits = modifierBitsOf(xState);
    // Buttons 8 and 9 have no bit in the X state mask, so callers that track them add them
    // separately.
    if (xState & Button1Mask)
        bits |= kLButton;
    if (xState & Button2Mask)
        bits |= kMButton;
    if (xState & Button3Mask)
        bits |= kRButton;
    return CButtonState(bits);
}

float wheelDistanceOf(unsigned int xButton)
{
    if (xButton == 4)
        return 1.f;
    if (xButton == 5)
        return -1.f;
    return 0.f;
}

int32 unicodeOfKeysym(unsigned long keysym)
{
    keysym = keypadCharacterKeysym(keysym);
    // In these ranges a printable keysym equals its Latin-1 code point, while control ranges and
    // other keysyms fall through.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return static_cast<int32>(keysym);
    // Direct Unicode keysyms below the base plus 0x20 are control characters and give 0.
    if (keysym >= kUnicodeKeysymBase + 0x20 && keysym <= kUnicodeKeysymBase + 0x10FFFF)
    {
        const auto code = static_cast<int32>(keysym - kUnicodeKeysymBase);
        // Surrogate code points are not characters, so they give 0 rather than a value that cannot
        // be encoded.
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        return surrogate ? 0 : code;
    }
    return 0;
}

std::string utf8Of(int32 character)
{
    std::string text;
    const auto c = static_cast<uint32>(character);
    // Zero, negative, out-of-range and surrogate values give empty text, so a key with no
    // character types nothing.
    if (character <= 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return text;
    if (c < 0x80)
        text += static_cast<char>(c);
    else if (c < 0x800)
    {
        // Example: 0xE9 gives 0xC3 (0xC0 | 3), then 0xA9 (0x80 | 0x29).
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        // Code points from 0x10000 take four bytes, with three bits in the lead byte and six in
        // each following one.
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}

TranslatedKey translateKey(unsigned long keysym, unsigned int xState)
{
    TranslatedKey key;
    key.code.modifier = keyModifiersOf(xState);
    for (const VirtualKeyRow& row : kVirtualKeys)
    {
        if (row.keysym == keysym)
        {
            // A virtual key returns with character 0 and empty text, so it never types anything.
            key.code.virt = row.virt;
            return key;
        }
    }
    // A keysym found in neither the table nor the character ranges ends with character 0 and empty
    // text.
    key.code.character = unicodeOfKeysym(keysym);
    key.text = utf8Of(key.code.character);
    return key;
}

} // namespace X11
} // namespace VSTGUI
