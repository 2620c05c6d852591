#pragma once

// The XEmbed protocol's numbers that the frame and its keyboard use.
namespace VSTGUI
{
namespace X11
{
namespace XEmbed
{

constexpr long kVersion = 0;
constexpr long kFlagMapped = 1; // in _XEMBED_INFO

// Messages (the second word of an _XEMBED client message).
constexpr long kEmbeddedNotify = 0;
constexpr long kWindowActivate = 1;
constexpr long kRequestFocus = 3;
constexpr long kFocusIn = 4;

} // namespace XEmbed
} // namespace X11
} // namespace VSTGUI
