#pragma once

#include "editor/toolkit/types.h"

// Mouse buttons with the modifier keys held, and keyboard codes, as the platform reports them.
namespace VSTGUI
{

enum CButton : uint32
{
    kDoubleClick = 1u << 0,
    kLButton = 1u << 1,
    kMButton = 1u << 2,
    kRButton = 1u << 3,
    kShift = 1u << 4,
    kControl = 1u << 5,
    kAlt = 1u << 6,
    kApple = 1u << 7,
    kButton4 = 1u << 8,
    kButton5 = 1u << 9
};

constexpr uint32 kMouseButtonMask = kLButton | kMButton | kRButton | kButton4 | kButton5; // 782
constexpr uint32 kModifierMask = kShift | kControl | kAlt | kApple;                       // 240
constexpr uint32 kDefaultValueModifier = kControl;
constexpr uint32 kZoomModifier = kShift;

class CButtonState
{
public:
    constexpr CButtonState(uint32 state_ = 0) : state(state_) {}

    uint32 getButtonState() const { return state & kMouseButtonMask; }
    uint32 getModifierState() const { return state & kModifierMask; }
    // The left button alone among the buttons, whatever modifiers are held.
    bool isLeftButton() const { return getButtonState() == kLButton; }
    bool isRightButton() const { return getButtonState() == kRButton; }
    bool isDoubleClick() const { return (state & kDoubleClick) != 0; }

    operator uint32() const { return state; }
    uint32 operator&(uint32 mask) const { return state & mask; }
    CButtonState& operator|=(uint32 bits)
    {
        state |= bits;
        return *this;
    }
    bool operator==(const CButtonState& other) const { return state == other.state; }
    bool operator!=(const CButtonState& other) const { return state != other.state; }

private:
    uint32 state;
};

enum VirtualKey : uint8
{
    VKEY_NONE = 0,
    VKEY_BACK,
    VKEY_TAB,
    VKEY_RETURN,
    VKEY_ESCAPE,
    VKEY_SPACE,
    VKEY_END,
    VKEY_HOME,
    VKEY_LEFT,
    VKEY_UP,
    VKEY_RIGHT,
    VKEY_DOWN,
    VKEY_PAGEUP,
    VKEY_PAGEDOWN,
    VKEY_DELETE,
    VKEY_ENTER
};

enum KeyModifier : uint8
{
    MODIFIER_SHIFT = 1u << 0,
    MODIFIER_ALTERNATE = 1u << 1,
    MODIFIER_COMMAND = 1u << 2,
    MODIFIER_CONTROL = 1u << 3
};

// A key: a Unicode character (0 for none) or a virtual key, with the modifier keys held.
struct VstKeyCode
{
    int32 character = 0;
    uint8 virt = VKEY_NONE;
    uint8 modifier = 0;
};

} // namespace VSTGUI
