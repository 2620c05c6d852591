// The texts a VST 2.4 host gets: printable ASCII, whatever the effect's own texts hold. A
// character outside ASCII takes a spelling ("-inf" for "-∞", "deg" for a degree sign, a letter
// without its accent) or, having none, '?'.
#pragma once

#include <pluginterfaces/base/ftypes.h>

#include <string>

namespace Tarnwick
{
namespace Vst2
{

// Writes a UTF-16 text (up to its NUL or 128 units, a String128; null reads as "") into `dst`
// as at most `maxChars` characters and the terminating NUL. The text ends before a spelling that
// does not fit whole.
void copyAscii(char* dst, const Steinberg::char16* text, int maxChars);

// The same for a UTF-8 text of up to 64 bytes (the factory's name fields); malformed bytes read
// as a character without a spelling.
void copyAscii(char* dst, const char* utf8, int maxChars);

// The whole of a String128 as ASCII.
std::string asciiOf(const Steinberg::char16* text);

} // namespace Vst2
} // namespace Tarnwick
