/*
 * Fixes the toolkit's width-exact integer names, a double coordinate type and the enumerations its
 * parts share.
 */
#pragma once

#include <cstdint>

// Scalar types and enumerations shared by every part of the toolkit.
namespace VSTGUI
{

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using CCoord = double;
using IdStringPtr = const char*;
using UTF8StringPtr = const char*;

// Every enumerator below carries an explicit number, so its integer value stays fixed wherever it
// is stored or compared.
enum CMessageResult
{
    kMessageUnknown = 0,
    kMessageNotified = 1
};

enum CMouseEventResult
{
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,
    kMouseEventNotHandled = 2,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
    kMouseMoveEventHandledButDontNeedMoreEvents = 4
};

enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2
};

enum CDrawStyle
{
    kDrawStroked = 0,
    kDrawFilled = 1,
    kDrawFilledAndStroked = 2
};

enum CDrawMode
{
    kAliasing = 0,
    kAntiAliasing = 1
};

enum CLineStyle
{
    kLineSolid = 0,
    kLineOnOffDash = 1
};

enum class PlatformType
{
    kDefaultNative = 0,
    kX11EmbedWindowID = 1
};

} // namespace VSTGUI
